// Certificates and keys made by openssl against the checks that guard what a client stores, and the device
// certificate that ".auth" shows: read from the secure listener's file, never with a key, and read anew when
// the file changes.

#include "support/DatabaseFixture.h"

#include "WS/TlsMaterial.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

using ZT::TovakWeb::TlsMaterial;

namespace {

/// Certificates and keys made once by openssl for all tests of this file.
class TlsMaterialTest: public ZT::Test::DatabaseTest
{
protected:
	static void SetUpTestSuite()
	{
		material = new ZT::Test::TempDir;
		const std::string d = material->path() + "/";
		const std::string commands =
			"openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "a.key -out " + d + "a.crt -days 2 -subj /CN=a"
			" && openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "b.key -out " + d + "b.crt -days 2 -subj /CN=b"
			" && openssl genrsa -traditional -out " + d + "pkcs1.key 2048"
			" && openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + d + "ec.key"
			" && openssl genrsa -aes128 -passout pass:secret -out " + d + "encrypted.key 2048"
			" && openssl x509 -in " + d + "a.crt -out " + d + "a.der -outform DER";
		ASSERT_EQ(std::system(("(" + commands + ") 2>/dev/null").c_str()), 0);
	}

	static void TearDownTestSuite()
	{
		delete material;
		material = nullptr;
	}

	void TearDown() override
	{
		TlsMaterial::forgetDeviceCertificate();
	}

	static std::string read(const std::string& name)
	{
		std::ifstream in(name[0] == '/' ? name : material->file(name));
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}

	/// The certificate as openssl itself writes it.
	static std::string canonical(const std::string& name)
	{
		const std::string out = material->file(name + ".canonical");
		EXPECT_EQ(std::system(("openssl x509 -in " + material->file(name) + " -out " + out).c_str()), 0);
		return read(out);
	}

	void useCertificateFile(const std::string& path)
	{
		exec("UPDATE tk_http SET ssl_certificate_file='" + path + "'");
	}

	static ZT::Test::TempDir* material;
	ZT::Test::TempDir files;
};

ZT::Test::TempDir* TlsMaterialTest::material = nullptr;

} // namespace

TEST_F(TlsMaterialTest, OnlyWhatParsesPassesAsCertificateOrKey)
{
	struct Case
	{
		const char* name;
		std::string text;
		bool certificate;
		bool key;
	};
	const Case cases[] = {
		{"a certificate", read("a.crt"), true, false},
		{"two certificates", read("a.crt") + read("b.crt"), true, false},
		{"a PKCS #8 RSA key", read("a.key"), false, true},
		{"a PKCS #1 RSA key", read("pkcs1.key"), false, true},
		{"an EC key", read("ec.key"), false, true},
		{"a key that needs a pass phrase", read("encrypted.key"), false, false},
		{"a certificate in DER", read("a.der"), false, false},
		{"a certificate cut short", read("a.crt").substr(0, 400), false, false},
		{"a key cut short", read("a.key").substr(0, 400), false, false},
		{"text", "hello", false, false},
		{"nothing", "", false, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(TlsMaterial::isCertificatePem(c.text), c.certificate);
		EXPECT_EQ(TlsMaterial::isPrivateKeyPem(c.text), c.key);
	}
}

TEST_F(TlsMaterialTest, TheDeviceCertificateIsTheListenersWithoutItsKeyAndFollowsTheFile)
{
	EXPECT_EQ(TlsMaterial::deviceCertificate(), "") << "no file configured";

	// The key kept in the same file as the certificate must never be shown.
	const std::string path = files.write("device.pem", read("a.key") + read("a.crt"));
	useCertificateFile(path);
	const std::string shown = TlsMaterial::deviceCertificate();
	EXPECT_EQ(shown, canonical("a.crt"));
	EXPECT_EQ(shown.find("PRIVATE KEY"), std::string::npos) << shown;

	// Replaced by another file under the same name, as a certificate renewal does.
	files.write("device.new", read("b.crt"));
	ASSERT_EQ(std::rename(files.file("device.new").c_str(), path.c_str()), 0);
	EXPECT_EQ(TlsMaterial::deviceCertificate(), canonical("b.crt"));

	// Rewritten in place with a certificate of the same length.
	std::ofstream(path, std::ios::trunc) << read("a.crt");
	EXPECT_EQ(TlsMaterial::deviceCertificate(), canonical("a.crt"));

	std::ofstream(path, std::ios::trunc) << "not a certificate";
	EXPECT_EQ(TlsMaterial::deviceCertificate(), "");
	ASSERT_EQ(std::remove(path.c_str()), 0);
	EXPECT_EQ(TlsMaterial::deviceCertificate(), "");
}
