//
// DvBi.cpp
//

#include "Entities/DvBi.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	// Shows and parses a dv_bi record that is a plain struct of five ints with no entity row
	// behind it. For each operation the struct is turned into a temporary IntRecordRow, the shared
	// RowWrapper code works on that row using the property table, and after a successful parse the
	// values are copied back. The enum, the column names, the value lists and the property table
	// all rely on the same column numbers, so a new column must be added to each of them at the
	// same position.
	enum Column
	{
		COL_ID_DV_PORT,
		COL_BIT_NR,
		COL_ACTIVE_PULSE_STATE,
		COL_MAX_DEBOUNCE_MICROS,
		COL_MIN_PULSE_LENGTH_MICROS
	};

	const std::string TABLE("dv_bi");
	const std::string ID_DV_PORT("id_dv_port");
	const std::string BIT_NR("bit_nr");
	const std::string ACTIVE_PULSE_STATE("active_pulse_state");
	const std::string MAX_DEBOUNCE_MICROS("max_debounce_micros");
	const std::string MIN_PULSE_LENGTH_MICROS("min_pulse_length_micros");

	// Holds the addresses of the strings above, indexed by Column: NAMES[1] is bit_nr because
	// COL_BIT_NR is 1.
	const std::vector<const std::string*> NAMES{&ID_DV_PORT, &BIT_NR, &ACTIVE_PULSE_STATE, &MAX_DEBOUNCE_MICROS,
		&MIN_PULSE_LENGTH_MICROS};

	// Lists the values in Column order. Port 3, bit 7, state 1, debounce 500 and pulse length 20
	// become {3, 7, 1, 500, 20}.
	IntRecordRow recordRow(const DvBi::Properties& props)
	{
		return IntRecordRow(TABLE, NAMES, {props.id_dv_port, props.bit_nr, props.active_pulse_state, props.max_debounce_micros,
			props.min_pulse_length_micros});
	}

	// Shared by both parsers, which differ just in the callable they pass. The parse works on a
	// row made from the record, never on the record itself.
	template <typename Parse>
	bool parseInto(DvBi& record, Parse parse)
	{
		std::vector<int> values;
		if (!parseRecord(recordRow(record.props), values, parse))
			return false;
		// Reached only after a successful parse, so a refused body leaves the record untouched.
		// The values are given in the order in which Properties declares its members; as all are
		// ints, a swapped pair would compile unnoticed.
		record.props = DvBi::Properties{values[COL_ID_DV_PORT], values[COL_BIT_NR], values[COL_ACTIVE_PULSE_STATE],
			values[COL_MAX_DEBOUNCE_MICROS], values[COL_MIN_PULSE_LENGTH_MICROS]};
		return true;
	}
}

// The key spans two columns, so the object identifier has no column of its own: it is marked with
// -1, derived through the BOTH_KEYS hook and not read from a body. The port and the bit are read
// as separate properties.
const RowDescriptor& DvBi::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {COL_ID_DV_PORT, COL_BIT_NR},
		.type = C::OBJECT_4242_PERIPHERIAL_BINARY_INPUT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .uses = 0, .hook = &BOTH_KEYS},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.link = C::URL_PERIPHERALS_PORTS},
			{.name = C::PROPERTY_BIT_NUMBER, .baseType = M::BASE_UNSIGNED, .column = COL_BIT_NR, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_ACTIVE_PULSE_STATE, .baseType = M::BASE_INTEGER, .column = COL_ACTIVE_PULSE_STATE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_MAX_DEBOUNCE_MICROS, .baseType = M::BASE_INTEGER, .column = COL_MAX_DEBOUNCE_MICROS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_MIN_PULSE_LENGTH_MICROS, .baseType = M::BASE_INTEGER,
				.column = COL_MIN_PULSE_LENGTH_MICROS, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT,
				.uses = P::USE_BODIES},
		}, .policy = &RowWrapper::PLAIN_RECORDS, .displayNameHook = bothKeys};
	return table;
}

void DvBi::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path)
{
	RowWrapper::markup(descriptor(), recordRow(props), factory, top, path);
}

std::string DvBi::propertyMapper(const std::string& property)
{
	for (const PropertyDescriptor& p : descriptor().properties)
	{
		// Skips the derived identifier. Its -1, cast to std::size_t, would become a huge index and
		// make at() throw. For PROPERTY_BIT_NUMBER the column is 1 and the result "bit_nr".
		if (p.column >= 0 && property == p.name)
			return *NAMES.at(static_cast<std::size_t>(p.column));
	}
	return std::string();
}

bool DvBi::parseJSON(const std::string& body, DvBi& record)
{
	// The lambda holds body by reference, which is sound because parseInto calls it before
	// returning.
	return parseInto(record, [&](IntRecordRow& row) { return RowWrapper::parseJSON(descriptor(), body, row, __FILE__); });
}

bool DvBi::parseXML(const std::string& body, DvBi& record)
{
	return parseInto(record, [&](IntRecordRow& row) { return RowWrapper::parseXML(descriptor(), body, row, __FILE__); });
}

} } } // namespace ZT::TovakWeb::Entity
