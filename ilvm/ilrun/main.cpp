// ilrun: runs a .NET program's entry point in the interpreter, like
// "mono program.exe [args]".
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ilvm/runtime/domain.h"

namespace {

constexpr const char* kUsage =
    "usage: ilrun PROGRAM.exe [ARGS...]\n"
    "\n"
    "Runs the entry point of a .NET assembly in the ilvm interpreter.\n"
    "A debug file next to it (PROGRAM.exe.mdb or PROGRAM.pdb) adds source lines to stack texts.\n"
    "\n"
    "Exit status: Main's result, 0 when it returns nothing; 1 when the program ends with\n"
    "an uncaught exception; 2 when the assembly cannot be read or loaded.\n"
    "\n"
    "  --help   show this text\n";

// Console output follows the locale's character set, as the reference
// runtime does: a UTF-8 locale gets UTF-8, any other ASCII with '?' for the rest.
bool utf8_locale() {
  // A C program starts in the "C" locale, so the user's settings must be adopted before
  // nl_langinfo can report their character set.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
  // Going back to "C" comes after the comparison, because a setlocale call may overwrite the
  // string that codeset points to.
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

// Continuation bytes are dropped, so a character becomes one '?' however many bytes it takes: C3
// A9 gives a single '?'.
void write_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '?';  // the lead byte of a multi-byte character
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    // Asking for help is a success on stdout; giving no program is an error on stderr with status
    // 2.
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string path = argv[1];
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "ilrun: cannot read %s\n", path.c_str());
    return 2;
  }
  std::vector<uint8_t> symbols;
  // For app.exe this tries app.exe.mdb, then app.pdb, cutting four characters without checking
  // that they are an extension. Having neither is no error: the symbols stay empty and the program
  // still loads.
  if (!read_file(path + ".mdb", symbols)) {
    const std::string stem = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
    // A read that fails midway may have left some bytes behind, so the buffer is emptied.
    if (!read_file(stem + ".pdb", symbols)) symbols.clear();
  }
  auto domain = ilvm::Domain::create();
  if (!utf8_locale()) domain->set_output(write_ascii);
  const ilvm::LoadOutcome loaded = domain->load(std::move(bytes), std::move(symbols));
  if (!loaded.ok) {
    std::fprintf(stderr, "ilrun: cannot load %s: %s\n", path.c_str(), loaded.error.c_str());
    return 2;
  }
  // The program's own path is left out, so Main receives the arguments from argv[2] on.
  std::vector<std::string> args(argv + 2, argv + argc);
  int exit_code = 0;
  const ilvm::CallResult r = domain->run_entry_point(args, exit_code);
  // Buffered program output goes out first, so that it comes before the exception text on stderr
  // when both share a terminal.
  std::fflush(stdout);
  switch (r.status) {
    case ilvm::CallResult::Status::kOk:
      return exit_code;
    case ilvm::CallResult::Status::kException:
      std::fprintf(stderr, "\nUnhandled Exception:\n%s: %s\n%s", r.exception_type.c_str(), r.message.c_str(),
                   r.stack_text.c_str());
      return 1;
    // Any status other than a normal return or an exception counts as a failure to run, with the
    // same exit status as a failed load.
    default:
      std::fprintf(stderr, "ilrun: %s: %s\n", path.c_str(), r.message.c_str());
      return 2;
  }
}
