// test_pki.h — a throw-away CA and server certificates for the HTTPS tests.
#pragma once

#include <filesystem>
#include <string>

namespace engine::testing {

struct TestPki {
  std::filesystem::path ca_cert;      // the CA the client is told to trust
  std::filesystem::path server_cert;  // signed by the CA for 127.0.0.1 and localhost
  std::filesystem::path server_key;
  std::filesystem::path wrong_host_cert;  // signed by the CA for another host name only
  std::filesystem::path wrong_host_key;
  std::filesystem::path common_name_only_cert;  // by the CA, CN=127.0.0.1 and no alternative names
  std::filesystem::path common_name_only_key;
  std::filesystem::path self_signed_cert;  // signed by nobody the client trusts, for 127.0.0.1
  std::filesystem::path self_signed_key;
};

// Creates the files in `folder` with the openssl command; an error text in `error` on failure.
TestPki make_test_pki(const std::filesystem::path& folder, std::string& error);

}  // namespace engine::testing
