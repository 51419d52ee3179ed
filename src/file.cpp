#include "file.h"

void FileCrypte() {}
void FileDecrypte() {}
