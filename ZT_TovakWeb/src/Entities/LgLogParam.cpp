//
// LgLogParam.cpp
//

#include "ZT_TovakWeb/Entities/LgLogParam.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_TovakWeb/WS/ConstBACnetBaseTypes.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> LgLogParam::_colNames{
	&Names::ID_LG_LOG,
	&Names::PARAM_NR,
	&Names::VALUE};
const int LgLogParam::_COL_ID_LG_LOG = 0;
const int LgLogParam::_COL_PARAM_NR = 1;
const int LgLogParam::_COL_VALUE = 2;

LgLogParam::LgLogParam(bool isNew):
	Lg(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogParam::~LgLogParam() = default;

const std::string& LgLogParam::getTableName() const
{
	return Names::LG_LOG_PARAM;
}

const std::vector<const std::string*>& LgLogParam::getColNames() const
{
	return _colNames;
}

const RowDescriptor& LgLogParam::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_LG_LOG, _COL_PARAM_NR}, nullptr, _COL_VALUE,
		C::OBJECT_4242_TOVAK_SYSTEM_LOG_PARAM, nullptr,
		{
			{C::PROPERTY_ID_LG_LOG, M::BASE_UNSIGNED, _COL_ID_LG_LOG, P::SHOWN_INT, P::READ_NOT, 0, C::URL_LOGS, false},
			{C::PROPERTY_PARAM_NR, M::BASE_UNSIGNED, _COL_PARAM_NR, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_VALUE, M::BASE_STRING, _COL_VALUE, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
		},
		{}, &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

void LgLogParam::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

} } } // namespace ZT::TovakWeb::Entity
