// SPDX-License-Identifier: MIT
// A library under the MIME library's file name (libgmime-3.0.so.0) that
// holds none of its functions. Found first on LD_LIBRARY_PATH, it stands for
// a system whose MIME library is missing or broken: the program loads it
// when the first e-mail message is to be made and finds nothing it needs.
extern "C" int ferlint_no_mail_library() { return 0; }
