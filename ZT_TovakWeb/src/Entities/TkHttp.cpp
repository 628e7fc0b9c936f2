//
// TkHttp.cpp
//

#include "ZT_TovakWeb/Entities/TkHttp.h"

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

} } } // namespace ZT::TovakWeb::Entity
