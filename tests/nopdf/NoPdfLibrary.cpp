// SPDX-License-Identifier: MIT
// A library under the PDF library's file name (libcairo.so.2) that holds
// none of its functions. Found first on LD_LIBRARY_PATH, it stands for a
// system whose PDF library is broken: the program loads it when a PDF is
// first made and finds nothing it needs there.
extern "C" int ferlint_no_pdf_library() { return 0; }
