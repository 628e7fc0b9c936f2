//
// TkHttp.cpp
//

#include "ZT_TovakWeb/Entities/TkHttp.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_TovakWeb/WS/ConstBACnetBaseTypes.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include "ZT_TovakWeb/Entities/Names.h"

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
	Tk(isNew)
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
	static const RowDescriptor table{M::BASE_OBJECT, C::PROPERTY_HTTP_SETUP, {}, C::OTHER_HTTP_SETUP, -1,
		C::OBJECT_4242_TOVAK_SYSTEM_HTTP_SETUP, nullptr,
		{
			{.name = C::PROPERTY_USE_HTTP, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTP,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_HTTP_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTP_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_USE_HTTPS, .baseType = M::BASE_UNSIGNED, .column = _COL_USE_HTTPS,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_HTTPS_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_HTTPS_PORT,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SSL_PRIVATE_KEY_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_PRIVATE_KEY_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SSL_CERTIFICATE_FILE, .baseType = M::BASE_STRING,
				.column = _COL_SSL_CERTIFICATE_FILE, .shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CERTIFICATE_CASE, .baseType = M::BASE_UNSIGNED, .column = _COL_CERTIFICATE_CASE,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
		},
		{}, &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

void TkHttp::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool TkHttp::parseJSON(const std::string& body, TkHttp& row)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__);
}

bool TkHttp::parseXML(const std::string& body, TkHttp& row)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__);
}

bool TkHttp::propertyMapper(TkHttp& row, const std::string& property, std::string text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

} } } // namespace ZT::TovakWeb::Entity
