//
// DvSensorName.cpp
//

#include "ZT_TovakWeb/Entities/DvSensorName.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvSensorName;

namespace
{
	const char* const AUTO_INCREMENT_KEY = "auto-increment-key";

	std::string keyText(const ZT::Utility::Data::Entity& row)
	{
		return static_cast<const Row&>(row).getKey();
	}

	std::string nameText(const ZT::Utility::Data::Entity& row)
	{
		return static_cast<const Row&>(row).getName();
	}
}

const RowDescriptor& DvSensorName::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .type = C::OBJECT_4242_PERIPHERIAL_SENSOR_NAME,
		.properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_KEY,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_BODIES},
			{.name = AUTO_INCREMENT_KEY, .baseType = M::BASE_INTEGER, .column = _COL_ID_DV_SENSOR_NAME,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = nameText, .nameHook = keyText};
	return table;
}

DvSensorName::DvSensorName():
	Row(false)
{
}

DvSensorName::~DvSensorName() = default;

void DvSensorName::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvSensorName::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvSensorName::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvSensorName::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvSensorName::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvSensorName::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
