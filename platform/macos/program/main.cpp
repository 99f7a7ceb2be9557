// The `orvex` executable.

#include "platform/macos/orvex_main_macos.h"

int main(int argc, char **argv) {
	return orvex_main(argc, argv);
}
