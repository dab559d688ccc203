// word-paragraphs OUTPUT.docx N: the benchmark's huge document, N paragraphs of one
// letter each: small on disk, large in the office.
#include <cstdio>
#include <cstdlib>

#include "tests/word/Support.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: word-paragraphs OUTPUT.docx N\n");
    return 2;
  }
  wordtest::WriteParagraphs(argv[1], std::atoi(argv[2]));
  return 0;
}
