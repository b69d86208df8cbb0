// The real program's start-up, quitting after the main window's first paint.
#include "firstpaint.h"

#include "app/application.h"
#include "app/mainUnit.h"

int main(int argc, char *argv[])
{
    return runVoltlab(argc, argv, [](TForm1 &form) { new FirstPaintReporter(&form); });
}
