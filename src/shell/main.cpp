#include "shell/JotwellApp.h"

int main(int argc, char *argv[]) {
    return RunJotwell(argc, argv);
}
