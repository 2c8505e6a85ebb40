// The program's own start and end (WinMain, reading the floor plan beside
// this executable as any start does), ended a while after its start the way
// a user ends it, for the tests of the end, built for Linux and for Windows:
//
//   end_client <ms> yes|close
//       once `ms` have passed since start-up, prints "ending" and then asks
//       the application to end as Exit answered with Yes does (yes) or
//       closes the window as its close box does (close)
#include "WinMain.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Delay = 0;
bool CloseWindow = false;

class EndingApplication : public TApplication {
public:
    EndingApplication(int &argc, char **argv) : TApplication(argc, argv)
    {
        QTimer::singleShot(Delay, this, [this] {
            std::printf("ending\n");
            std::fflush(stdout);
            if (CloseWindow)
                Form1->close();
            else
                Terminate();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "yes") != 0 && std::strcmp(argv[2], "close") != 0)) {
        std::fprintf(stderr, "usage: end_client <ms> yes|close\n");
        return 2;
    }
    Delay = std::atoi(argv[1]);
    CloseWindow = std::strcmp(argv[2], "close") == 0;
    return WinMain<EndingApplication>(argc, argv);
}
