//
// TlsMaterial.cpp
//

#include "WS/TlsMaterial.h"

#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/WebLog.h"

#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace ZT {
namespace TovakWeb {

namespace
{
	const int DEF_FILE_NOT_READABLE = 3035;
	const long long SETTLED_NS = 2000000000LL;

	struct BioDeleter { void operator()(BIO* p) const { BIO_free(p); } };
	struct X509Deleter { void operator()(X509* p) const { X509_free(p); } };
	struct PkeyDeleter { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
	using Bio = std::unique_ptr<BIO, BioDeleter>;

	Bio memoryBio(const std::string& text)
	{
		return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
	}

	/// Refuses to decrypt: a stored key must be usable without a pass phrase, and OpenSSL's own
	/// callback would ask on the terminal.
	int noPassphrase(char*, int, int, void*)
	{
		return -1;
	}

	/// The certificates of a PEM text, re-encoded by OpenSSL; empty when the text starts with
	/// anything but a certificate.
	std::string certificatesOf(BIO* in)
	{
		std::string pem;
		for (;;)
		{
			std::unique_ptr<X509, X509Deleter> certificate(PEM_read_bio_X509(in, nullptr, noPassphrase, nullptr));
			if (!certificate)
				break;
			Bio out(BIO_new(BIO_s_mem()));
			if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1)
				break;
			char* data = nullptr;
			const long length = BIO_get_mem_data(out.get(), &data);
			pem.append(data, static_cast<std::size_t>(length));
		}
		ERR_clear_error();
		return pem;
	}

	/// What tells a changed certificate file from the one read before.
	struct FileStamp
	{
		std::string path;
		dev_t device = 0;
		ino_t inode = 0;
		off_t size = 0;
		long long modified = 0;
		long long changed = 0;

		bool operator == (const FileStamp& other) const
		{
			return std::tie(path, device, inode, size, modified, changed)
				== std::tie(other.path, other.device, other.inode, other.size, other.modified, other.changed);
		}
	};

	struct Kept
	{
		bool valid = false;
		FileStamp stamp;
		std::string pem;
	};

	Poco::FastMutex keptMutex;
	Kept kept;

	std::string certificatePath()
	{
		Entity::TkHttp http(false);
		BACnetWS::Database::getTovakSystemHTTPSetup(http);
		const Poco::Nullable<std::string> path = http.getNullableVar<std::string>(Entity::TkHttp::_COL_SSL_CERTIFICATE_FILE);
		return path.isNull() ? std::string() : path.value();
	}
}

std::string TlsMaterial::deviceCertificate()
{
	FileStamp stamp;
	stamp.path = certificatePath();
	struct stat status;
	const bool exists = !stamp.path.empty() && ::stat(stamp.path.c_str(), &status) == 0;
	if (exists)
	{
		stamp.device = status.st_dev;
		stamp.inode = status.st_ino;
		stamp.size = status.st_size;
		stamp.modified = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
		stamp.changed = static_cast<long long>(status.st_ctim.tv_sec) * 1000000000LL + status.st_ctim.tv_nsec;
	}
	{
		Poco::FastMutex::ScopedLock lock(keptMutex);
		if (kept.valid && kept.stamp == stamp)
			return kept.pem;
	}
	std::string pem;
	if (exists)
	{
		Bio in(BIO_new_file(stamp.path.c_str(), "r"));
		if (in)
			pem = certificatesOf(in.get());
		if (pem.empty())
			writeLog(ZT::Utility::Message2(DEF_FILE_NOT_READABLE, stamp.path, __FILE__, std::to_string(__LINE__)));
	}
	// A file changed within the last moments could change again without its time stamp moving
	// (the clock of the file system is coarse), so it is only kept once it has been still a while.
	const long long now = Poco::Timestamp().epochMicroseconds() * 1000LL;
	Poco::FastMutex::ScopedLock lock(keptMutex);
	kept.valid = !exists || now - std::max(stamp.modified, stamp.changed) > SETTLED_NS;
	kept.stamp = stamp;
	kept.pem = pem;
	return pem;
}

void TlsMaterial::forgetDeviceCertificate()
{
	Poco::FastMutex::ScopedLock lock(keptMutex);
	kept = Kept();
}

std::string TlsMaterial::certificatesPem(const std::string& text)
{
	Bio in(memoryBio(text));
	return in ? certificatesOf(in.get()) : std::string();
}

bool TlsMaterial::isCertificatePem(const std::string& text)
{
	return !certificatesPem(text).empty();
}

bool TlsMaterial::isPrivateKeyPem(const std::string& text)
{
	Bio in(memoryBio(text));
	std::unique_ptr<EVP_PKEY, PkeyDeleter> key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, noPassphrase, nullptr) : nullptr);
	ERR_clear_error();
	return key != nullptr;
}

} } // namespace ZT::TovakWeb
