// Runs balcao-cli as a user would and captures what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace balcao::teste {

// Runs the program named by BALCAO_CLI through the shell and hands back its two output streams and
// its exit code. Standard output arrives through the popen pipe, while standard error goes to a
// temporary file that is read once pclose has waited for the child.
struct CliResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote added
    // and the string reopened: a'b becomes 'a'\''b'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

inline std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) text.append(buf.data(), n);
    std::fclose(f);
  }
  return text;
}

inline CliResult RunCli(const std::vector<std::string>& args) {
  char errTemplate[] = "/tmp/balcao-cli-err-XXXXXX";
  int fd = mkstemp(errTemplate);
  if (fd >= 0) close(fd);
  std::string cmd = ShellQuote(BALCAO_CLI);
  for (const auto& a : args) {
    cmd += ' ';
    cmd += ShellQuote(a);
  }
  cmd += " 2>";
  cmd += ShellQuote(errTemplate);
  CliResult r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    // A child ended by a signal has no exit status and yields -1, as a failed popen does.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  r.err = ReadAll(errTemplate);
  std::remove(errTemplate);
  return r;
}

}  // namespace balcao::teste
