//
// TkServiceLoRaWANRow.cpp
//

#include "Entities/TkServiceLoRaWANRow.h"

#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANProfile.h"

#include "Entities/TkServiceLoRaWANRules.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Reads a request body, as text or as an already parsed value, into a device or profile row by way
// of RowWrapper and the row's property table. Each overload holds a BodyScope meanwhile: it starts
// the remembered ADR method at 0, so requested values are skipped until an adr-method such as 3 or
// 259 (low 8 bits 3) is stored.
template <class Row>
bool TkServiceLoRaWANRow<Row>::parseJSON(const std::string& body, Row& row, Keys& keys)
{
	LoRaWANRules::BodyScope scope;
	return RowWrapper::parseJSON(Row::descriptor(), body, row, __FILE__, &keys);
}

template <class Row>
bool TkServiceLoRaWANRow<Row>::parseXML(const std::string& body, Row& row, Keys& keys)
{
	LoRaWANRules::BodyScope scope;
	return RowWrapper::parseXML(Row::descriptor(), body, row, __FILE__, &keys);
}

template <class Row>
bool TkServiceLoRaWANRow<Row>::parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, Row& row, Keys& keys)
{
	LoRaWANRules::BodyScope scope;
	return RowWrapper::parseJSON(Row::descriptor(), value, row, __FILE__, &keys);
}

template <class Row>
bool TkServiceLoRaWANRow<Row>::parseXML(Poco::XML::NodeIterator& it, Row& row, Keys& keys)
{
	LoRaWANRules::BodyScope scope;
	return RowWrapper::parseXML(Row::descriptor(), it, row, __FILE__, &keys);
}

// The header declares these two extern; another row class needs both lines to link.
template class TkServiceLoRaWANRow<TkServiceLoRaWANDevice>;
template class TkServiceLoRaWANRow<TkServiceLoRaWANProfile>;

} } } // namespace ZT::TovakWeb::Entity
