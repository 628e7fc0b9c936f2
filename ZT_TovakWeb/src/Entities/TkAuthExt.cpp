//
// TkAuthExt.cpp
//

#include "Entities/TkAuthExt.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps the row of tk_auth_ext onto numbered columns and client properties. The row holds the same
// three values twice, a URI, a certificate and a public key: the primary set in columns 1 to 3 and
// the secondary set three places further on, in 4 to 6. Names and _COL_ numbers pair up by
// position, and the constructor takes the row's width from this list.
const std::vector<const std::string*> TkAuthExt::_colNames{
	&Names::ID_TK_AUTH_EXT,
	&Names::PRI_URI,
	&Names::PRI_CERT,
	&Names::PRI_PUB_KEY,
	&Names::SEC_URI,
	&Names::SEC_CERT,
	&Names::SEC_PUB_KEY};
const int TkAuthExt::_COL_ID_TK_AUTH_EXT = 0;
const int TkAuthExt::_COL_PRI_URI = 1;
const int TkAuthExt::_COL_PRI_CERT = 2;
const int TkAuthExt::_COL_PRI_PUB_KEY = 3;
const int TkAuthExt::_COL_SEC_URI = 4;
const int TkAuthExt::_COL_SEC_CERT = 5;
const int TkAuthExt::_COL_SEC_PUB_KEY = 6;

TkAuthExt::TkAuthExt(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthExt::~TkAuthExt() = default;

const std::string& TkAuthExt::getTableName() const
{
	return Names::TK_AUTH_EXT;
}

const std::vector<const std::string*>& TkAuthExt::getColNames() const
{
	return _colNames;
}

const RowDescriptor& TkAuthExt::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The key in column 0 has no entry, so the table offers no property for it. Certificates and
	// public keys are declared as octet strings but are read and shown as text, the same way as
	// the URIs. No entry has a hook, so the empty-text-to-NULL rule of the report tables is not
	// applied here.
	static const RowDescriptor table{.headType = M::BASE_COMPOSITION, .headName = C::PROPERTY_EXT, .properties = {
			{.name = C::PROPERTY_PRI_URI, .baseType = M::BASE_STRING, .column = _COL_PRI_URI, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PRI_CERT, .baseType = M::BASE_OCTET_STRING, .column = _COL_PRI_CERT,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PRI_PUBKEY, .baseType = M::BASE_OCTET_STRING, .column = _COL_PRI_PUB_KEY,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SEC_URI, .baseType = M::BASE_STRING, .column = _COL_SEC_URI, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SEC_CERT, .baseType = M::BASE_OCTET_STRING, .column = _COL_SEC_CERT,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SEC_PUBKEY, .baseType = M::BASE_OCTET_STRING, .column = _COL_SEC_PUB_KEY,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
