//
// HwCpu.cpp
//

#include "Entities/HwCpu.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Shows CPUs over REST from the shared hardware table, extended by two properties of their own.
const RowDescriptor& HwCpu::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The extra list holds the CPU type as text and the memory size as an integer. Both are
	// read-only; the memory figure is shown as stored, with its unit only in the property's name.
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwCpu>(C::OBJECT_4242_PERIPHERIAL_HW_CPU, C::PROPERTY_ID_HW_CPU, _COL_ID_HW_CPU,
		{{.name = C::PROPERTY_CPU_TYPE, .baseType = M::BASE_STRING, .column = _COL_CPU_TYPE, .shown = P::SHOWN_TEXT,
			.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_MEMORY_MB, .baseType = M::BASE_UNSIGNED, .column = _COL_MEMORY_MB,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0}});
	return table;
}

HwCpu::HwCpu():
	WrittenRow(false)
{
}

HwCpu::~HwCpu() = default;

} } } // namespace ZT::TovakWeb::Entity
