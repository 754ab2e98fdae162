// Console key wait for fatal errors: raw single-key read, terminal restored.
#include "host/keywait.h"
#include <termios.h>
#include <unistd.h>

void WaitForKey() {
    if (!isatty(STDIN_FILENO)) return;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key;
    ssize_t got = read(STDIN_FILENO, &key, 1);
    (void)got;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
