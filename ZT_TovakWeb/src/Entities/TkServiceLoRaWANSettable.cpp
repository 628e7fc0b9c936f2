//
// TkServiceLoRaWANSettable.cpp
//

#include "ZT_TovakWeb/Entities/TkServiceLoRaWANSettable.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkServiceLoRaWANSettable::_colNames{
	&Names::ID_SETTABLE,
	&Names::ID_PROFILE,
	&Names::NAME,
	&Names::PORT,
	&Names::PREPEND,
	&Names::APPEND,
	&Names::DEFAULT_VALUE,
	&Names::VALUE_LENGTH};
const int TkServiceLoRaWANSettable::_COL_ID_SETTABLE = 0;
const int TkServiceLoRaWANSettable::_COL_ID_PROFILE = 1;
const int TkServiceLoRaWANSettable::_COL_NAME = 2;
const int TkServiceLoRaWANSettable::_COL_PORT = 3;
const int TkServiceLoRaWANSettable::_COL_PREPEND = 4;
const int TkServiceLoRaWANSettable::_COL_APPEND = 5;
const int TkServiceLoRaWANSettable::_COL_DEFAULT_VALUE = 6;
const int TkServiceLoRaWANSettable::_COL_VALUE_LENGTH = 7;

TkServiceLoRaWANSettable::TkServiceLoRaWANSettable(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkServiceLoRaWANSettable::~TkServiceLoRaWANSettable() = default;

const std::string& TkServiceLoRaWANSettable::getTableName() const
{
	return Names::SETTABLE;
}

const std::vector<const std::string*>& TkServiceLoRaWANSettable::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
