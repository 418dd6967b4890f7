/*
 * Checks which server certificates the web client accepts. The suite makes its certificates once
 * in a temporary folder; fetch() then starts an HTTPS server with one of them, creates a client
 * with the given CA and returns the finished request for the test to examine. To succeed, a
 * certificate must lead to a trusted CA and carry the server's address in its subjectAltName; the
 * failing cases break one of these conditions at a time.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/net/web_client.h"
#include "test_pki.h"
#include "test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;

class HttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("https_test_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
    // The error text goes to *pki_error_, which SetUp() checks before each test.
    pki_ = new testing::TestPki(testing::make_test_pki(*folder_, *pki_error_));
  }
  static void TearDownTestSuite() {
    // The files go first, while folder_ still points to their path.
    std::filesystem::remove_all(*folder_);
    delete folder_;
    delete pki_;
  }

  void SetUp() override { ASSERT_TRUE(pki_error_->empty()) << *pki_error_; }

  // GET /hello from a server with this certificate, trusting `ca` ("" for the system's store).
  static WebRequest fetch(const std::filesystem::path& cert, const std::filesystem::path& key,
                          const std::filesystem::path& ca) {
    // The server is declared before the client and so is destroyed after it, when the client has
    // no connection open any more.
    TestServer server(cert.string(), key.string());
    EXPECT_TRUE(server.running());
    WebClientCreated created = WebClient::create({ca.string()});
    // ASSERT_TRUE cannot be used in a function that returns a value, hence EXPECT_TRUE.
    EXPECT_TRUE(created.client) << created.error;
    WebRequest request = WebRequest::get(server.url("/hello"));
    created.client->send(request);
    EXPECT_TRUE(created.client->wait(request, 10s));
    return request;
  }

  static std::filesystem::path* folder_;
  static testing::TestPki* pki_;
  static std::string* pki_error_;
};

std::filesystem::path* HttpsTest::folder_ = nullptr;
testing::TestPki* HttpsTest::pki_ = nullptr;
// Created at start-up, because SetUpTestSuite() already hands out a reference to it.
std::string* HttpsTest::pki_error_ = new std::string();

TEST_F(HttpsTest, TrustedCertificateForTheHostSucceeds) {
  const WebRequest request = fetch(pki_->server_cert, pki_->server_key, pki_->ca_cert);
  EXPECT_EQ(request.result(), WebResult::kSuccess) << request.error();
  EXPECT_EQ(request.text(), "hello world");
}

TEST_F(HttpsTest, UntrustedPeersFail) {
  struct Case {
    const char* what;
    std::filesystem::path cert;
    std::filesystem::path key;
    std::filesystem::path ca;
    const char* error_part;
  };
  const Case cases[] = {
      {"our CA not trusted", pki_->server_cert, pki_->server_key, "", "issuer"},
      {"certificate for another host", pki_->wrong_host_cert, pki_->wrong_host_key, pki_->ca_cert, "mismatch"},
      {"host in the common name only", pki_->common_name_only_cert, pki_->common_name_only_key, pki_->ca_cert,
       "mismatch"},
      {"self-signed certificate", pki_->self_signed_cert, pki_->self_signed_key, pki_->ca_cert, "self-signed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WebRequest request = fetch(c.cert, c.key, c.ca);
    EXPECT_EQ(request.result(), WebResult::kConnectionError);
    // The fragment ties each failure to its own cause; the result alone is the same for all four.
    EXPECT_NE(request.error().find(c.error_part), std::string::npos) << request.error();
    EXPECT_TRUE(request.text().empty());
  }
}

}  // namespace
}  // namespace engine
