/* Reads every file named on the command line in one process, and goes on
   after a malformed one: the error hook leaves the reader by longjmp.
     read_files_c song.mid broken.mid other.mid
   prints one line per file and ends with status 1 if any file failed. */
#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "midi_reader.h"

static FILE *input;
static long texts;
static jmp_buf failed;
static char message[128];

static int next_byte(void) { return getc(input); } /* EOF is -1 */

static void count_text(int type, int length, const unsigned char *data) {
    (void)type, (void)length, (void)data;
    ++texts;
}

/* The reader's message is valid only during the call: keep a copy. */
static void leave_reader(const char *text) {
    snprintf(message, sizeof message, "%s", text);
    longjmp(failed, 1);
}

/* 0 once the file has been read whole, 1 when it is malformed. setjmp sits
   in a function of its own that changes no local variable after it, so that
   nothing can be clobbered by the jump back (gcc's -Wclobbered stays quiet);
   everything that the jump must keep lives in static variables. */
static int read_one(void) {
    if (setjmp(failed) != 0) return 1;
    mf_readFile();
    return 0;
}

int main(int argc, char **argv) {
    int status = 0;
    int i;
    Mf_getc = next_byte;
    Mf_onText = count_text;
    Mf_onError = leave_reader;
    for (i = 1; i < argc; ++i) {
        input = fopen(argv[i], "rb");
        if (input == NULL) {
            printf("%s: cannot open: %s\n", argv[i], strerror(errno));
            status = 1;
            continue;
        }
        texts = 0;
        if (read_one() == 0) {
            printf("%s: %ld texts\n", argv[i], texts);
        } else {
            printf("%s: malformed after %ld texts: %s\n", argv[i], texts, message);
            status = 1;
        }
        fclose(input);
    }
    return status;
}
