//
// HwBbPlugin.cpp
//

#include "ZT_TovakWeb/Entities/HwBbPlugin.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const RowDescriptor& HwBbPlugin::descriptor()
{
	using C = ConstMarkupHelper;
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwBbPlugin>(C::OBJECT_4242_PERIPHERIAL_HW_BB_PLUGIN, C::PROPERTY_ID_HW_BB_PLUGIN, _COL_ID_HW_BB_PLUGIN);
	return table;
}

HwBbPlugin::HwBbPlugin():
	ZT::Peripherals::Entity::HW::HwBbPlugin(false)
{
}

HwBbPlugin::~HwBbPlugin() = default;

void HwBbPlugin::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

} } } // namespace ZT::TovakWeb::Entity
