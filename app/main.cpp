#include "Application.h"
#include "Fonts.h"
#include "Unit1.h"

#include <QIcon>

#include <memory>

// Builds the window, runs the loop until the quit request, and returns 0
// whatever happened: an error during start-up is shown and ends the program.
int WinMain(int argc, char **argv)
{
    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(":/main-icon.png"));
    registerFontSubstitutes();

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (...) {
        app.HandleException(std::current_exception());
        return 0;
    }
    form->show();
    form->activateWindow();
    app.exec();
    return 0;
}

int main(int argc, char **argv)
{
    return WinMain(argc, argv);
}
