//
// DvInterruptPortToRead.cpp
//

#include "Entities/DvInterruptPortToRead.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	// These positions tie the record together: the property table names its columns by them, and
	// parseInto picks the parsed values by them. NAMES, the value list in recordRow and the tuple
	// all keep the same order, port before interrupt, so a change to one has to be made in all of
	// them.
	const int COL_ID_DV_PORT = 0;
	const int COL_ID_DV_INTERRUPT = 1;

	const std::string TABLE("dv_interrupt_port_to_read");
	const std::string ID_DV_PORT("id_dv_port");
	const std::string ID_DV_INTERRUPT("id_dv_interrupt");

	// Holds pointers, not copies, so the strings must live as long as the list; as constants of
	// the same file defined above it they are also constructed first.
	const std::vector<const std::string*> NAMES{&ID_DV_PORT, &ID_DV_INTERRUPT};

	// Wraps the two numbers in a temporary row, so that a record without a row class can go
	// through the same RowWrapper functions as the others.
	IntRecordRow recordRow(int port, int interrupt)
	{
		return IntRecordRow(TABLE, NAMES, {port, interrupt});
	}

	template <typename Parse>
	bool parseInto(std::tuple<int, int>& pair, Parse parse)
	{
		std::vector<int> values;
		// The row starts from the caller's present pair. On failure the function leaves before the
		// assignment below, so the pair keeps its old values.
		if (!parseRecord(recordRow(std::get<0>(pair), std::get<1>(pair)), values, parse))
			return false;
		// With values {7, 3} the pair becomes port 7, interrupt 3.
		pair = std::make_tuple(values[COL_ID_DV_PORT], values[COL_ID_DV_INTERRUPT]);
		return true;
	}
}

const RowDescriptor& DvInterruptPortToRead::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Two name columns, since neither number alone identifies the record: port 7 and interrupt 3
	// give "7,3". The identifier has no column of its own and is derived by a hook, so a body
	// supplies the two numbers instead.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {COL_ID_DV_PORT, COL_ID_DV_INTERRUPT},
		.type = C::OBJECT_4242_PERIPHERIAL_INTERRUPT_PORT_TO_READ, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .uses = 0, .hook = &BOTH_KEYS},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.link = C::URL_PERIPHERALS_PORTS},
			{.name = C::PROPERTY_INTERRUPT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = COL_ID_DV_INTERRUPT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.link = C::URL_PERIPHERALS_INTERRUPTS},
		}, .policy = &RowWrapper::PLAIN_RECORDS, .displayNameHook = bothKeys};
	return table;
}

void DvInterruptPortToRead::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path)
{
	RowWrapper::markup(descriptor(), recordRow(props.id_dv_port, props.id_dv_interrupt), factory, top, path);
}

bool DvInterruptPortToRead::parseJSON(const std::string& body, std::tuple<int, int>& pair)
{
	// The lambda captures by reference, which holds because parseInto calls it before returning.
	return parseInto(pair, [&](IntRecordRow& row) { return RowWrapper::parseJSON(descriptor(), body, row, __FILE__); });
}

bool DvInterruptPortToRead::parseXML(const std::string& body, std::tuple<int, int>& pair)
{
	return parseInto(pair, [&](IntRecordRow& row) { return RowWrapper::parseXML(descriptor(), body, row, __FILE__); });
}

} } } // namespace ZT::TovakWeb::Entity
