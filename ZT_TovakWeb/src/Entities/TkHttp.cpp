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
			{C::PROPERTY_USE_HTTP, M::BASE_UNSIGNED, _COL_USE_HTTP, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr, false},
			{C::PROPERTY_HTTP_PORT, M::BASE_UNSIGNED, _COL_HTTP_PORT, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_USE_HTTPS, M::BASE_UNSIGNED, _COL_USE_HTTPS, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr, false},
			{C::PROPERTY_HTTPS_PORT, M::BASE_UNSIGNED, _COL_HTTPS_PORT, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_SSL_PRIVATE_KEY_FILE, M::BASE_STRING, _COL_SSL_PRIVATE_KEY_FILE, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_SSL_CERTIFICATE_FILE, M::BASE_STRING, _COL_SSL_CERTIFICATE_FILE, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_CERTIFICATE_CASE, M::BASE_UNSIGNED, _COL_CERTIFICATE_CASE, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED, P::USE_ALL, nullptr, false},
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
