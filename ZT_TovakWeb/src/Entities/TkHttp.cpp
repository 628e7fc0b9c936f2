//
// TkHttp.cpp
//

#include "Entities/TkHttp.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

#include <cstdlib>

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps the listener settings row to its columns and properties, and guards how its numbers are
// written. descriptor() gives each numeric property a range and the AS_SHOWN hook. A written
// number passes the engine's range check first, then storeAsShown, which refuses spellings that
// would read back differently and puts the value in the row. The two file names have no hook and
// are read as plain text.
const std::vector<const std::string*> TkHttp::_colNames{
	&Names::ID_TK_HTTP,
	&Names::USE_HTTP,
	&Names::HTTP_PORT,
	&Names::USE_HTTPS,
	&Names::HTTPS_PORT,
	&Names::SSL_PRIVATE_KEY_FILE,
	&Names::SSL_CERTIFICATE_FILE,
	&Names::CERTIFICATE_CASE};
// Indexes into _colNames: _COL_HTTPS_PORT = 4 is the fifth entry, Names::HTTPS_PORT. Both lists
// must keep the same order.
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
	// Eight columns at present, counted from the list so the two can't drift apart.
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

namespace
{
	/// A number of the row is stored only as it is shown again: digits without a sign or a leading zero
	/// ("08080" and "-0" would come back as 8080 and 0). The engine has checked the range already.
	void storeAsShown(const PropertyDescriptor& property, ZT::Utility::Data::Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		// A lone "0" passes because its size is 1, which lets a switch be turned off; "00" and
		// "08080" are refused. Empty text is refused too, since strtoul would turn it into 0.
		if (text.empty() || text[0] == '-' || (text.size() > 1 && text[0] == '0'))
			throw Poco::InvalidArgumentException(std::string(property.name) + ": not written as it is read back");
		// With no end pointer strtoul reports no error and yields 0 for text without digits, so
		// this line depends on the checks made before it.
		const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
		// The read kind decides the stored type: "1" for a switch becomes true, "8080" for a port
		// becomes the number 8080. The largest maximum among the properties with this hook is
		// 65535, so the cast to 32 bits loses nothing.
		if (property.read == PropertyDescriptor::READ_BOOL_ONE)
			row.setVar(property.column, value != 0, true);
		else
			row.setVar(property.column, static_cast<Poco::UInt32>(value), true);
	}

	// Only storing is replaced; each property that uses the hook still names its own shown form.
	const PropertyHook AS_SHOWN{.markup = nullptr, .store = storeAsShown};
}

// The head name is fixed rather than built from a key column, and the key has no property. A
// port's minimum of 1 rules out "0", while the switches need 0 as their off value.
const RowDescriptor& TkHttp::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The switches are the digits that markup shows, the ports those that a listener can bind; the
	// certificate case is 0, 1 or 2.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .headName = C::PROPERTY_HTTP_SETUP,
		.displayName = C::OTHER_HTTP_SETUP, .type = C::OBJECT_4242_TOVAK_SYSTEM_HTTP_SETUP, .properties = {
			{.name = C::PROPERTY_USE_HTTP, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTP,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL, .hook = &AS_SHOWN,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 1},
			{.name = C::PROPERTY_HTTP_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTP_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &AS_SHOWN,
				.kind = P::KIND_INTEGER, .minimum = 1, .maximum = 65535},
			{.name = C::PROPERTY_USE_HTTPS, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTPS,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL, .hook = &AS_SHOWN,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 1},
			{.name = C::PROPERTY_HTTPS_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTPS_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &AS_SHOWN,
				.kind = P::KIND_INTEGER, .minimum = 1, .maximum = 65535},
			{.name = C::PROPERTY_SSL_PRIVATE_KEY_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_PRIVATE_KEY_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SSL_CERTIFICATE_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_CERTIFICATE_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CERTIFICATE_CASE, .baseType = M::BASE_UNSIGNED, .column = _COL_CERTIFICATE_CASE,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL, .hook = &AS_SHOWN,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 2},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
