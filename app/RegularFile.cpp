#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

RegularFileOpen OpenRegularFile(QFile &file)
{
#ifdef Q_OS_UNIX
    // Opening a pipe for reading waits for a writer unless told not to; the
    // type is then checked on what was opened, not on the name.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return RegularFileOpen::CannotOpen;
    struct stat status {};
    const bool statusRead = fstat(fd, &status) == 0;
    if (!statusRead || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return statusRead ? RegularFileOpen::NotAFile : RegularFileOpen::CannotOpen;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return RegularFileOpen::CannotOpen;
    }
    return RegularFileOpen::Opened;
#else
    // Pipes and devices have no names among a folder's files here.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return RegularFileOpen::NotAFile;
    return file.open(QIODevice::ReadOnly) ? RegularFileOpen::Opened : RegularFileOpen::CannotOpen;
#endif
}
