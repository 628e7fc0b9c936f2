//
// TkHttp.cpp
//

#include "Entities/TkHttp.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/TlsMaterial.h"

#include "Entities/Names.h"

#include <Poco/File.h>

#include <fstream>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkHttp::_colNames{
	&Names::ID_TK_HTTP,
	&Names::USE_HTTP,
	&Names::HTTP_PORT,
	&Names::USE_HTTPS,
	&Names::HTTPS_PORT,
	&Names::SSL_PRIVATE_KEY_FILE,
	&Names::SSL_CERTIFICATE_FILE,
	&Names::CERTIFICATE_CASE};
const int TkHttp::_COL_ID_TK_HTTP = 0;
const int TkHttp::_COL_USE_HTTP = 1;
const int TkHttp::_COL_HTTP_PORT = 2;
const int TkHttp::_COL_USE_HTTPS = 3;
const int TkHttp::_COL_HTTPS_PORT = 4;
const int TkHttp::_COL_SSL_PRIVATE_KEY_FILE = 5;
const int TkHttp::_COL_SSL_CERTIFICATE_FILE = 6;
const int TkHttp::_COL_CERTIFICATE_CASE = 7;

TkHttp::TkHttp(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkHttp::~TkHttp() = default;

const std::string& TkHttp::getTableName() const
{
	return Names::TK_HTTP;
}

const std::vector<const std::string*>& TkHttp::getColNames() const
{
	return _colNames;
}

const RowDescriptor& TkHttp::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .headName = C::PROPERTY_HTTP_SETUP,
		.displayName = C::OTHER_HTTP_SETUP, .type = C::OBJECT_4242_TOVAK_SYSTEM_HTTP_SETUP, .properties = {
			{.name = C::PROPERTY_USE_HTTP, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTP,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL, .kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_HTTP_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTP_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 1, .maximum = 65535},
			{.name = C::PROPERTY_USE_HTTPS, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTPS,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL, .kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_HTTPS_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTPS_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 1, .maximum = 65535},
			{.name = C::PROPERTY_SSL_PRIVATE_KEY_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_PRIVATE_KEY_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SSL_CERTIFICATE_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_CERTIFICATE_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CERTIFICATE_CASE, .baseType = M::BASE_UNSIGNED, .column = _COL_CERTIFICATE_CASE,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

namespace
{
	/// The file's text when it is a regular file of a size that a key or certificate may have.
	bool readPemFile(const std::string& path, std::string& text)
	{
		const std::size_t MAX_PEM = 1024 * 1024;
		try
		{
			Poco::File file(path);
			if (path.empty() || !file.exists() || !file.isFile() || file.getSize() > MAX_PEM)
				return false;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
		std::ifstream in(path, std::ios::binary);
		std::ostringstream content;
		content << in.rdbuf();
		text = content.str();
		return static_cast<bool>(in);
	}

	template <class T>
	T valueOf(const TkHttp& row, int column, T none)
	{
		try
		{
			const Poco::Nullable<T> value = row.getNullableVar<T>(column);
			return value.isNull() ? none : value.value();
		}
		catch (const Poco::Exception&)
		{
			return none;
		}
	}
}

std::string TkHttp::refusal(const TkHttp& settings)
{
	const long long httpPort = valueOf<long long>(settings, _COL_HTTP_PORT, 0);
	const long long httpsPort = valueOf<long long>(settings, _COL_HTTPS_PORT, 0);
	const bool http = valueOf<long long>(settings, _COL_USE_HTTP, 0) != 0;
	const bool https = valueOf<long long>(settings, _COL_USE_HTTPS, 0) != 0;
	for (const long long port : {httpPort, httpsPort})
	{
		if (port < 1 || port > 65535)
			return "a port is outside 1 to 65535";
	}
	if (httpPort == httpsPort)
		return "HTTP and HTTPS need ports of their own";
	if (!http && !https)
		return "at least one listener must be on";
	if (https)
	{
		std::string key;
		std::string certificate;
		if (!readPemFile(valueOf<std::string>(settings, _COL_SSL_PRIVATE_KEY_FILE, ""), key)
			|| !TovakWeb::TlsMaterial::isPrivateKeyPem(key))
			return "the private key file does not exist or holds no key";
		if (!readPemFile(valueOf<std::string>(settings, _COL_SSL_CERTIFICATE_FILE, ""), certificate)
			|| !TovakWeb::TlsMaterial::isCertificatePem(certificate))
			return "the certificate file does not exist or holds no certificate";
	}
	return std::string();
}

} } } // namespace ZT::TovakWeb::Entity
