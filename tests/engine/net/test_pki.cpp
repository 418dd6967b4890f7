/*
 * Makes a throwaway CA and four server certificates by running the openssl command line tool. The
 * CA comes first because three of the leaves are signed with its key; the fourth signs itself.
 * Files are named after their leaf in the given folder, and the returned paths point to them.
 */
#include "test_pki.h"

#include <cstdlib>
#include <fstream>

namespace engine::testing {
namespace {

// The command's own output is discarded, so the error tells only which command failed.
bool run(const std::string& command, std::string& error) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
  error = "failed: " + command;
  return false;
}

// A leaf key and certificate for the given subjectAltName (none when empty), signed by the CA
// or by itself.
bool make_leaf(const std::filesystem::path& folder, const std::string& name, const std::string& common_name,
               const std::string& alt_names, bool signed_by_ca, std::string& error) {
  const std::string base = (folder / name).string();
  if (alt_names.empty()) {
    // The temporary stream closes the file at the end of the statement, so openssl finds it
    // complete.
    std::ofstream(base + ".ext") << "basicConstraints=CA:FALSE\n";
  } else {
    std::ofstream(base + ".ext") << "subjectAltName=" << alt_names << "\n";
  }
  if (!run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + common_name +
               " -keyout " + base + ".key -out " + base + ".csr",
           error)) {
    return false;
  }
  // Signing by the CA reads ca.pem and ca.key from the same folder, so they must exist by now. A
  // self-signed leaf uses its own key instead.
  const std::string signer = signed_by_ca ? " -CA " + (folder / "ca.pem").string() + " -CAkey " +
                                                (folder / "ca.key").string() + " -CAcreateserial"
                                          : " -signkey " + base + ".key";
  return run(
      "openssl x509 -req -days 2 -in " + base + ".csr" + signer + " -extfile " + base + ".ext -out " + base + ".pem",
      error);
}

}  // namespace

// On failure `error` names the failed command and the returned paths are all empty, so callers
// check `error` before using them.
TestPki make_test_pki(const std::filesystem::path& folder, std::string& error) {
  TestPki pki;
  const std::string ca = (folder / "ca").string();
  // The chain stops at the first failure, which keeps a later command from overwriting its error.
  if (!run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=TestCA"
           " -keyout " +
               ca + ".key -out " + ca + ".pem",
           error) ||
      !make_leaf(folder, "server", "server", "IP:127.0.0.1,DNS:localhost", true, error) ||
      !make_leaf(folder, "wronghost", "wronghost", "DNS:elsewhere.invalid", true, error) ||
      !make_leaf(folder, "cnonly", "127.0.0.1", "", true, error) ||
      !make_leaf(folder, "selfsigned", "selfsigned", "IP:127.0.0.1", false, error)) {
    return pki;
  }
  pki.ca_cert = folder / "ca.pem";
  pki.server_cert = folder / "server.pem";
  pki.server_key = folder / "server.key";
  pki.wrong_host_cert = folder / "wronghost.pem";
  pki.wrong_host_key = folder / "wronghost.key";
  pki.common_name_only_cert = folder / "cnonly.pem";
  pki.common_name_only_key = folder / "cnonly.key";
  pki.self_signed_cert = folder / "selfsigned.pem";
  pki.self_signed_key = folder / "selfsigned.key";
  return pki;
}

}  // namespace engine::testing
