//
// DvInterrupt.cpp
//

#include "Entities/DvInterrupt.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvInterrupt;

namespace
{
	/// The ports that the interrupt reads, from their own table at each markup: a List of one Link per
	/// port, named by its running number and displayed by the port's name.
	void markupPortsToRead(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top)
	{
		using M = ZT::BACnet::WS::MarkupFactory;
		// The key is fetched before anything is written: at() throws std::out_of_range for a row
		// without that column, and the factory then has no list left open.
		const int interrupt = row.vars.at(static_cast<std::size_t>(Row::_COL_ID_DV_INTERRUPT)).convert<int>();
		// Opened whether or not any port is linked, so an interrupt without ports still gives a
		// List, an empty one.
		factory.markup(M::BASE_LIST, property.name, false, false, BACNET_DT_NULL, top);
		// The lookup runs anew for each interrupt written, so marking up 50 interrupts with this
		// property makes 50 calls.
		for (const auto& link : ZT::TovakWeb::BACnetWS::Database::getPeripherialsInterruptPortLinks(interrupt))
		{
			// The tuple is not in argument order: element 0 is the name, element 2 the display
			// name, and element 1 goes last, after the defaults that have to be spelled out to
			// reach it.
			factory.markup(M::BASE_LINK, std::get<0>(link), std::get<2>(link), true, false, BACNET_DT_NULL, false, std::string(), 0,
				std::string(), std::get<1>(link));
		}
		// Closes the List opened before the loop; without it, whatever is written next would land
		// inside the list.
		factory.closeOpenMarkup();
	}

	// Only the markup half is set. The table keeps this object's address, so it must have static
	// storage, as it has here.
	const PropertyHook PORTS_TO_READ{markupPortsToRead, nullptr};
}

const RowDescriptor& DvInterrupt::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The last entry has column -1 because no column of the row holds the ports; its hook writes
	// them, and READ_NOT with uses 0 keeps it out of reading. There is no display name column,
	// unlike in the device's table.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_INTERRUPT},
		.type = C::OBJECT_4242_PERIPHERIAL_INTERRUPT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_INTERRUPT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_GPIO_NR, .baseType = M::BASE_UNSIGNED, .column = _COL_GPIO_NR, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_EDGE, .baseType = M::BASE_UNSIGNED, .column = _COL_EDGE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_THREAD_PRIORITY, .baseType = M::BASE_UNSIGNED, .column = _COL_THREAD_PRIORITY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_DEVICES,
				.references = "dv_device", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_PORTS_TO_READ, .baseType = M::BASE_LIST, .column = -1, .shown = P::SHOWN_DERIVED,
				.read = P::READ_NOT, .uses = 0, .hook = &PORTS_TO_READ},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	return table;
}

// Passes false so that the row does not start out marked new.
DvInterrupt::DvInterrupt():
	RowClass(false)
{
}

DvInterrupt::~DvInterrupt() = default;

} } } // namespace ZT::TovakWeb::Entity
