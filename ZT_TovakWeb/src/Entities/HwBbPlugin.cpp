//
// HwBbPlugin.cpp
//

#include "Entities/HwBbPlugin.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Shows plug-in boards over REST from the shared hardware table alone.
const RowDescriptor& HwBbPlugin::descriptor()
{
	using C = ConstMarkupHelper;
	// No extra properties are passed, so a column specific to this board would go in as a further
	// argument, as HwBb does.
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwBbPlugin>(C::OBJECT_4242_PERIPHERIAL_HW_BB_PLUGIN, C::PROPERTY_ID_HW_BB_PLUGIN, _COL_ID_HW_BB_PLUGIN);
	return table;
}

HwBbPlugin::HwBbPlugin():
	WrittenRow(false)
{
}

HwBbPlugin::~HwBbPlugin() = default;

} } } // namespace ZT::TovakWeb::Entity
