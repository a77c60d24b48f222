/* A C translation unit that uses the public header as a C program would. */
#include "midi_reader.h"

static const unsigned char *input;
static int inputSize;
static int position;
static int texts;

static int nextByte(void) { return position < inputSize ? input[position++] : -1; }

static void countText(int type, int length, const unsigned char *data) {
    (void)type;
    (void)length;
    (void)data;
    if (Mf_currentTime64 >= 0) ++texts;
}

int c_api_read(const unsigned char *bytes, int size);

int c_api_read(const unsigned char *bytes, int size) {
    input = bytes;
    inputSize = size;
    position = 0;
    texts = 0;
    Mf_getc = nextByte;
    Mf_onText = countText;
    Mf_onError = 0;
    Mf_keepRunningStatus = 0;
    mf_readFile();
    return texts;
}
