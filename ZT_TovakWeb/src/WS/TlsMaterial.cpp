//
// TlsMaterial.cpp
//

#include "WS/TlsMaterial.h"

#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/FileTransaction.h"
#include "WS/WebLog.h"

#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <Poco/Path.h>
#include <Poco/Timestamp.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace ZT {
namespace TovakWeb {

namespace
{
	// The code supplies the PEM certificates and keys of the secure listener. deviceCertificate()
	// takes the path set by serveCertificate(), else the configured one, compares the file's stamp
	// with the kept one and parses the file only when they differ. ownPair() looks for a usable
	// pair in the given directories and has makePair() build one only when none serves. The text
	// checks use the same parsing helpers, which refuse encrypted PEM and clear OpenSSL's error
	// queue. The kept text and the served path are shared between threads under keptMutex, which
	// is released while the file or the database is read.
	const int DEF_FILE_NOT_READABLE = 3035;
	// Two seconds in nanoseconds, the unit of the FileStamp times it is compared with.
	const long long SETTLED_NS = 2000000000LL;

	const int OWN_CERTIFICATE_DAYS = 825;
	const long OWN_CERTIFICATE_BACKDATED_SECONDS = 3600;
	const std::size_t MAX_COMMON_NAME = 64;

	// Each deleter calls the release function that belongs to its type, so that the throws and
	// early returns below leak nothing. unique_ptr does not call a deleter for a null pointer, so
	// a failed OpenSSL constructor needs no special case.
	struct BioDeleter { void operator()(BIO* p) const { BIO_free(p); } };
	struct X509Deleter { void operator()(X509* p) const { X509_free(p); } };
	struct PkeyDeleter { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
	struct PkeyCtxDeleter { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
	struct BignumDeleter { void operator()(BIGNUM* p) const { BN_free(p); } };
	struct NamesDeleter { void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); } };
	struct GeneralNameDeleter { void operator()(GENERAL_NAME* p) const { GENERAL_NAME_free(p); } };
	struct AddressesDeleter { void operator()(ifaddrs* p) const { ::freeifaddrs(p); } };
	using Bio = std::unique_ptr<BIO, BioDeleter>;
	using Certificate = std::unique_ptr<X509, X509Deleter>;
	using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

	// The BIO reads the text in place and does not copy it, so the string must outlive the
	// returned Bio. A temporary string passed here would be gone before the first read.
	Bio memoryBio(const std::string& text)
	{
		return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
	}

	/// Refuses to decrypt: a stored key must be usable without a pass phrase, and OpenSSL's own
	/// callback would ask on the terminal.
	int noPassphrase(char*, int, int, void*)
	{
		// A negative length tells OpenSSL that there is no pass phrase, so the read of an
		// encrypted block fails and gives null.
		return -1;
	}

	/// The certificates of a PEM text, re-encoded by OpenSSL; empty when the text starts with
	/// anything but a certificate.
	std::string certificatesOf(BIO* in)
	{
		std::string pem;
		// Each turn reads the next certificate; PEM blocks of other types, such as a key, are
		// passed over. The loop ends at the end of the input or at the first certificate that does
		// not parse: with two good ones before a damaged one, the result holds those two.
		for (;;)
		{
			const Certificate certificate(PEM_read_bio_X509(in, nullptr, noPassphrase, nullptr));
			if (!certificate)
				break;
			Bio out(BIO_new(BIO_s_mem()));
			if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1)
				break;
			char* data = nullptr;
			// The pointer leads into the buffer of the BIO and the data has no terminating zero,
			// so it is copied by length before the BIO is freed at the end of this turn.
			const long length = BIO_get_mem_data(out.get(), &data);
			pem.append(data, static_cast<std::size_t>(length));
		}
		// Even a normal end leaves a "no start line" error in this thread's queue, where a later
		// TLS call on the thread could take it for its own.
		ERR_clear_error();
		return pem;
	}

	/// What tells a changed certificate file from the one read before.
	struct FileStamp
	{
		// The path is part of the stamp, so that a switch to another file never matches the kept
		// text.
		std::string path;
		dev_t device = 0;
		// A file put in place by a rename usually has another inode, even when its size and times
		// are equal.
		ino_t inode = 0;
		off_t size = 0;
		// Both times are nanoseconds since the epoch. The change time also catches a write after
		// which the modification time was set back. For a missing file everything but the path
		// stays 0.
		long long modified = 0;
		long long changed = 0;

		bool operator == (const FileStamp& other) const
		{
			return std::tie(path, device, inode, size, modified, changed)
				== std::tie(other.path, other.device, other.inode, other.size, other.modified, other.changed);
		}
	};

	// The result of the last read. An empty pem can be valid too: it records that the file was
	// missing or held no certificate, which spares further reads and log entries until the stamp
	// changes.
	struct Kept
	{
		bool valid = false;
		FileStamp stamp;
		std::string pem;
	};

	// Guards both kept and servedCertificate.
	Poco::FastMutex keptMutex;
	Kept kept;

	// A null column becomes an empty path, which deviceCertificate() treats as no file.
	std::string certificatePath()
	{
		Entity::TkHttp http(false);
		BACnetWS::Database::getTovakSystemHTTPSetup(http);
		const Poco::Nullable<std::string> path = http.getNullableVar<std::string>(Entity::TkHttp::_COL_SSL_CERTIFICATE_FILE);
		return path.isNull() ? std::string() : path.value();
	}

	/// The certificate file that the secure listener runs with in place of the configured one.
	std::string servedCertificate;

	/// The PEM text that OpenSSL writes of an object.
	template <class Write>
	std::string pemOf(Write&& write)
	{
		// The callable gets the BIO to write to and must return 1 on success, as the PEM_write_bio
		// functions do.
		Bio out(BIO_new(BIO_s_mem()));
		if (!out || write(out.get()) != 1)
			throw Poco::IOException("the own pair cannot be encoded");
		char* data = nullptr;
		const long length = BIO_get_mem_data(out.get(), &data);
		return std::string(data, static_cast<std::size_t>(length));
	}

	// The 32 octets of a SHA-256 digest give 95 characters: 64 digits and 31 colons. An empty
	// result means that the digest failed, which servingPair() passes on as a pair that does not
	// serve.
	std::string fingerprintOf(X509* certificate)
	{
		unsigned char digest[EVP_MAX_MD_SIZE];
		unsigned int length = 0;
		if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1)
			return std::string();
		static const char digits[] = "0123456789ABCDEF";
		std::string text;
		for (unsigned int i = 0; i < length; ++i)
		{
			if (i > 0)
				text += ':';
			// The high half comes first: 0xA7 gives digits[10] and digits[7], "A7".
			text += digits[digest[i] >> 4];
			text += digits[digest[i] & 0x0F];
		}
		return text;
	}

	/// The host name when it is one that a certificate can carry as a DNS name; else empty.
	std::string hostName()
	{
		// The buffer is zeroed and its last octet is withheld from gethostname(), so the name is
		// terminated even if it was cut.
		char name[256] = {};
		if (::gethostname(name, sizeof(name) - 1) != 0)
			return std::string();
		const std::string host(name);
		// A name such as "board_1" is refused for its underscore; makePair() then falls back to
		// "localhost".
		const bool usable = !host.empty() && host.size() <= 253 && host.front() != '-' && host.front() != '.'
			&& host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.") == std::string::npos;
		return usable ? host : std::string();
	}

	/// The addresses of the board's interfaces as a certificate carries them (4 or 16 octets); IPv6 link-local
	/// ones are left out, as a name cannot carry their zone.
	std::vector<std::string> interfaceAddresses()
	{
		std::vector<std::string> found;
		ifaddrs* raw = nullptr;
		// Without the list the certificate still gets its DNS names.
		if (::getifaddrs(&raw) != 0)
			return found;
		const std::unique_ptr<ifaddrs, AddressesDeleter> addresses(raw);
		for (const ifaddrs* entry = raw; entry; entry = entry->ifa_next)
		{
			// An interface without an address is listed with a null pointer.
			if (!entry->ifa_addr)
				continue;
			std::string octets;
			if (entry->ifa_addr->sa_family == AF_INET)
			{
				// The octets are already in network order, the form that an IP entry of a
				// certificate needs, so they are copied unchanged.
				const in_addr& address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
				octets.assign(reinterpret_cast<const char*>(&address), sizeof(address));
			}
			else if (entry->ifa_addr->sa_family == AF_INET6)
			{
				const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
				if (IN6_IS_ADDR_LINKLOCAL(&address))
					continue;
				octets.assign(reinterpret_cast<const char*>(&address), sizeof(address));
			}
			// An address found on two interfaces is entered once.
			if (!octets.empty() && std::find(found.begin(), found.end(), octets) == found.end())
				found.push_back(octets);
		}
		return found;
	}

	// Appends one entry to the list, which owns it afterwards. DNS names are stored as IA5 text,
	// addresses as raw octets.
	void addName(GENERAL_NAMES* names, int type, const std::string& value)
	{
		std::unique_ptr<GENERAL_NAME, GeneralNameDeleter> name(GENERAL_NAME_new());
		ASN1_STRING* text = type == GEN_DNS ? ASN1_IA5STRING_new() : ASN1_OCTET_STRING_new();
		if (!name || !text || ASN1_STRING_set(text, value.data(), static_cast<int>(value.size())) != 1)
		{
			// The text belongs to nobody yet and is freed by hand; freeing null is allowed.
			ASN1_STRING_free(text);
			throw Poco::IOException("the own certificate's names cannot be encoded");
		}
		// From here the entry owns the text, so a failed push frees both through the unique_ptr.
		GENERAL_NAME_set0_value(name.get(), type, text);
		if (sk_GENERAL_NAME_push(names, name.get()) <= 0)
			throw Poco::IOException("the own certificate's names cannot be encoded");
		// Only after the push has succeeded does the list own the entry; releasing it earlier
		// would leak it on failure, not releasing it would free it twice.
		name.release();
	}

	/// A P-256 key and a self-signed server certificate of it for the board's names and addresses, as PEM texts.
	std::pair<std::string, std::string> makePair()
	{
		// The steps end with the signature, as it covers the serial, validity, names, key and
		// extensions set before it.
		std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> context(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr));
		EVP_PKEY* rawKey = nullptr;
		if (!context || EVP_PKEY_keygen_init(context.get()) != 1
				|| EVP_PKEY_CTX_set_ec_paramgen_curve_nid(context.get(), NID_X9_62_prime256v1) != 1
				|| EVP_PKEY_keygen(context.get(), &rawKey) != 1)
			throw Poco::IOException("no key could be made for the own pair");
		const Pkey key(rawKey);

		const Certificate certificate(X509_new());
		unsigned char serial[16];
		// Version 2 is the encoded value of X.509 v3, which the extensions need.
		if (!certificate || X509_set_version(certificate.get(), 2) != 1 || RAND_bytes(serial, sizeof(serial)) != 1)
			throw Poco::IOException("the own certificate cannot be made");
		// A positive serial of at most 127 bits, random so that no two of the board's certificates share one.
		serial[0] &= 0x7F;
		const std::unique_ptr<BIGNUM, BignumDeleter> number(BN_bin2bn(serial, sizeof(serial), nullptr));
		// Writes into the certificate's own serial field, so nothing has to be set or freed
		// afterwards.
		if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())))
			throw Poco::IOException("the own certificate cannot be made");
		// Valid from a while ago: a client whose clock runs a little behind the board's takes it too.
		X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -OWN_CERTIFICATE_BACKDATED_SECONDS);
		// Counted from now and not from the backdated start, so the whole span is 825 days and one
		// hour.
		X509_time_adj_ex(X509_getm_notAfter(certificate.get()), OWN_CERTIFICATE_DAYS, 0, nullptr);

		const std::string host = hostName();
		// OpenSSL refuses a common name of more than 64 characters. A longer host name still goes
		// into the alternative names below, where clients look for it.
		const std::string commonName = !host.empty() && host.size() <= MAX_COMMON_NAME ? host : std::string("localhost");
		X509_NAME* subject = X509_get_subject_name(certificate.get());
		if (X509_NAME_add_entry_by_NID(subject, NID_commonName, MBSTRING_ASC,
				reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) != 1
				|| X509_set_issuer_name(certificate.get(), subject) != 1 || X509_set_pubkey(certificate.get(), key.get()) != 1)
			throw Poco::IOException("the own certificate cannot be made");

		const std::unique_ptr<GENERAL_NAMES, NamesDeleter> names(sk_GENERAL_NAME_new_null());
		if (!names)
			throw Poco::IOException("the own certificate's names cannot be encoded");
		// A host that is itself called "localhost" would otherwise be listed twice.
		if (!host.empty() && host != "localhost")
			addName(names.get(), GEN_DNS, host);
		addName(names.get(), GEN_DNS, "localhost");
		for (const std::string& address : interfaceAddresses())
			addName(names.get(), GEN_IPADD, address);

		X509V3_CTX extensions;
		X509V3_set_ctx_nodb(&extensions);
		// The certificate is its own issuer, so it stands for both in the context.
		X509V3_set_ctx(&extensions, certificate.get(), certificate.get(), nullptr, nullptr, 0);
		for (const auto& [nid, value] : {std::pair<int, const char*>{NID_basic_constraints, "critical,CA:FALSE"},
				{NID_key_usage, "critical,digitalSignature"}, {NID_ext_key_usage, "serverAuth"}})
		{
			// X509_add_ext() stores a copy, so the extension is freed whether or not it was added.
			X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &extensions, nid, value);
			const bool added = extension && X509_add_ext(certificate.get(), extension, -1) == 1;
			X509_EXTENSION_free(extension);
			if (!added)
				throw Poco::IOException("the own certificate cannot be made");
		}
		if (X509_add1_ext_i2d(certificate.get(), NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) != 1
				|| X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
			throw Poco::IOException("the own certificate cannot be signed");

		// The key comes first and the certificate second; ownPair() relies on this order when it
		// writes them. The null cipher leaves the key unencrypted, as servingPair() requires.
		return {pemOf([&](BIO* out) { return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
			pemOf([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); })};
	}

	/// The fingerprint of the pair in the directory when it serves: its key unencrypted and the certificate's,
	/// the certificate valid now. Empty otherwise.
	std::string servingPair(const std::string& keyFile, const std::string& certificateFile)
	{
		// A file that cannot be opened gives a null BIO, then a null key or certificate, and so a
		// pair that does not serve.
		Bio keyIn(BIO_new_file(keyFile.c_str(), "r"));
		Bio certificateIn(BIO_new_file(certificateFile.c_str(), "r"));
		const Pkey key(keyIn ? PEM_read_bio_PrivateKey(keyIn.get(), nullptr, noPassphrase, nullptr) : nullptr);
		const Certificate certificate(certificateIn ? PEM_read_bio_X509(certificateIn.get(), nullptr, noPassphrase, nullptr)
			: nullptr);
		// X509_cmp_current_time() returns 0 for a time it cannot read; the strict comparisons
		// count that as not valid.
		const bool serves = key && certificate && X509_check_private_key(certificate.get(), key.get()) == 1
			&& X509_cmp_current_time(X509_get0_notBefore(certificate.get())) < 0
			&& X509_cmp_current_time(X509_get0_notAfter(certificate.get())) > 0;
		ERR_clear_error();
		return serves ? fingerprintOf(certificate.get()) : std::string();
	}
}

const char* const TlsMaterial::OWN_KEY_FILE = "fallback-key.pem";
const char* const TlsMaterial::OWN_CERTIFICATE_FILE = "fallback-cert.pem";

TlsMaterial::OwnPair TlsMaterial::ownPair(const std::vector<std::string>& directories)
{
	const auto inDirectory = [](const std::string& directory, const char* name)
	{
		return Poco::Path(Poco::Path::forDirectory(directory), name).toString();
	};
	OwnPair pair;
	// All directories are searched before anything is made: if only the second holds a serving
	// pair, that one is returned even when the first could be written.
	for (const std::string& directory : directories)
	{
		pair.keyFile = inDirectory(directory, OWN_KEY_FILE);
		pair.certificateFile = inDirectory(directory, OWN_CERTIFICATE_FILE);
		pair.fingerprint = servingPair(pair.keyFile, pair.certificateFile);
		if (!pair.fingerprint.empty())
			return pair;
	}
	// Made once; the same pair is tried in each directory until both files are written.
	const std::pair<std::string, std::string> made = makePair();
	std::string failures;
	for (const std::string& directory : directories)
	{
		pair.keyFile = inDirectory(directory, OWN_KEY_FILE);
		pair.certificateFile = inDirectory(directory, OWN_CERTIFICATE_FILE);
		try
		{
			// The key first: a certificate without its key is made anew at the next start.
			FileTransaction::writeFile(pair.keyFile, made.first, true);
			FileTransaction::writeFile(pair.certificateFile, made.second, false);
		}
		catch (const Poco::Exception& e)
		{
			// Collected for the final exception as "directory: reason", joined by "; ".
			failures += (failures.empty() ? "" : "; ") + directory + ": " + e.displayText();
			continue;
		}
		// The fingerprint is taken from the PEM text just written, so it describes what is in the
		// file.
		Bio in(memoryBio(made.second));
		const Certificate certificate(in ? PEM_read_bio_X509(in.get(), nullptr, noPassphrase, nullptr) : nullptr);
		ERR_clear_error();
		pair.fingerprint = certificate ? fingerprintOf(certificate.get()) : std::string();
		pair.made = true;
		return pair;
	}
	throw Poco::IOException("the own pair cannot be written", failures.empty() ? "no directory" : failures);
}

void TlsMaterial::serveCertificate(const std::string& certificateFile)
{
	Poco::FastMutex::ScopedLock lock(keptMutex);
	// An empty name returns deviceCertificate() to the configured file.
	servedCertificate = certificateFile;
	kept = Kept();
}

std::string TlsMaterial::deviceCertificate()
{
	FileStamp stamp;
	{
		Poco::FastMutex::ScopedLock lock(keptMutex);
		stamp.path = servedCertificate;
	}
	if (stamp.path.empty())
		stamp.path = certificatePath();
	struct stat status;
	// The stamp is taken before the file is read. If the file changes in between, the next call
	// sees another stamp and reads again.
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
		// The lock is not held while the file is read, so two callers may both read it; the later
		// one's result is kept.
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
	// A file changed 1.5 s ago is read again at the next call, one changed 3 s ago is kept. A time
	// stamp in the future gives a negative age and is not kept either. A missing file is kept at
	// once, since its appearance changes the stamp.
	kept.valid = !exists || now - std::max(stamp.modified, stamp.changed) > SETTLED_NS;
	kept.stamp = stamp;
	kept.pem = pem;
	return pem;
}

void TlsMaterial::forgetDeviceCertificate()
{
	// Leaves servedCertificate as it is: only the text is dropped, not the choice of the file.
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
	// One certificate that parses is enough, whatever stands around it; certificatesPem() gives
	// the certificates alone.
	return !certificatesPem(text).empty();
}

bool TlsMaterial::isPrivateKeyPem(const std::string& text)
{
	Bio in(memoryBio(text));
	// An encrypted key gives null here because noPassphrase() refuses, so it counts as no key.
	const Pkey key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, noPassphrase, nullptr) : nullptr);
	ERR_clear_error();
	return key != nullptr;
}

} } // namespace ZT::TovakWeb
