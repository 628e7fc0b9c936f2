//
// DvDevInitUsb.cpp
//

#include "Entities/DvDevInitUsb.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	// Shows and parses a dv_dev_init_usb record, a plain struct of six ints that holds the request
	// type, request, value and index fields of a USB control transfer next to its two keys. Each
	// operation copies the struct into a temporary IntRecordRow and lets the shared RowWrapper
	// code work on it with the property table; a successful parse is copied back. The enum, NAMES,
	// recordRow and parseInto must agree on the column order.
	enum Column
	{
		COL_ID_DV_DEV_INIT,
		COL_ID_DV_PORT,
		COL_BM_REQUEST_TYPE,
		COL_B_REQUEST,
		COL_W_VALUE,
		COL_W_INDEX
	};

	const std::string TABLE("dv_dev_init_usb");
	const std::string ID_DV_DEV_INIT("id_dv_dev_init");
	const std::string ID_DV_PORT("id_dv_port");
	const std::string BM_REQUEST_TYPE("bm_request_type");
	const std::string B_REQUEST("b_request");
	const std::string W_VALUE("w_value");
	const std::string W_INDEX("w_index");

	// Indexed by Column and made of addresses, so the strings must live as long as this list;
	// NAMES[4] is w_value because COL_W_VALUE is 4.
	const std::vector<const std::string*> NAMES{&ID_DV_DEV_INIT, &ID_DV_PORT, &BM_REQUEST_TYPE, &B_REQUEST, &W_VALUE, &W_INDEX};

	IntRecordRow recordRow(const DvDevInitUsb::Properties& props)
	{
		// The position of a value decides its column. Swapping two of these ints compiles but
		// stores them under each other's names.
		return IntRecordRow(TABLE, NAMES, {props.id_dv_dev_init, props.id_dv_port, props.bm_request_type, props.b_request,
			props.w_value, props.w_index});
	}

	// Takes the format-specific parse as a callable, so the copying back and the failure rule are
	// written once for JSON and XML.
	template <typename Parse>
	bool parseInto(DvDevInitUsb& record, Parse parse)
	{
		std::vector<int> values;
		// On failure the function leaves before record.props is assigned, so the caller keeps the
		// old values as a whole and never a half-read mix.
		if (!parseRecord(recordRow(record.props), values, parse))
			return false;
		record.props = DvDevInitUsb::Properties{values[COL_ID_DV_DEV_INIT], values[COL_ID_DV_PORT], values[COL_BM_REQUEST_TYPE],
			values[COL_B_REQUEST], values[COL_W_VALUE], values[COL_W_INDEX]};
		return true;
	}

	// Gives the display name. The init key alone names the record, so key 12 gives "12"; the port
	// is not part of it.
	std::string keyText(const ZT::Utility::Data::Entity& row)
	{
		return std::to_string(row.vars.at(COL_ID_DV_DEV_INIT).convert<int>());
	}
}

// The object identifier is an ordinary column here, read leniently like the other five and not
// with READ_KEY. The policy is PLAIN_RECORDS, as there is no entity row with a temporary key
// behind the struct.
const RowDescriptor& DvDevInitUsb::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {COL_ID_DV_DEV_INIT},
		.type = C::OBJECT_4242_PERIPHERIAL_INIT_USB, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = COL_ID_DV_DEV_INIT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.link = C::URL_PERIPHERALS_PORTS},
			{.name = C::PROPERTY_BM_REQUEST_TYPE, .baseType = M::BASE_UNSIGNED, .column = COL_BM_REQUEST_TYPE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_B_REQUEST, .baseType = M::BASE_UNSIGNED, .column = COL_B_REQUEST,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_W_VALUE, .baseType = M::BASE_UNSIGNED, .column = COL_W_VALUE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_W_INDEX, .baseType = M::BASE_UNSIGNED, .column = COL_W_INDEX, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_BODIES},
		}, .policy = &RowWrapper::PLAIN_RECORDS, .displayNameHook = keyText};
	return table;
}

// The unnamed bool has no effect on the output. The row is built from the current props on each
// call, so earlier changes to them are shown.
void DvDevInitUsb::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path)
{
	RowWrapper::markup(descriptor(), recordRow(props), factory, top, path);
}

// Translates a public property name into a column name by way of the column number:
// PROPERTY_W_INDEX has column 5, which gives "w_index". As the identifier has a real column, it
// maps to "id_dv_dev_init".
std::string DvDevInitUsb::propertyMapper(const std::string& property)
{
	for (const PropertyDescriptor& p : descriptor().properties)
	{
		if (p.column >= 0 && property == p.name)
			return *NAMES.at(static_cast<std::size_t>(p.column));
	}
	// An unknown name ends here with an empty string and no exception, so a caller has to test for
	// it.
	return std::string();
}

bool DvDevInitUsb::parseJSON(const std::string& body, DvDevInitUsb& record)
{
	// The lambda refers to body and is called only while parseInto runs, so the reference cannot
	// outlive the string.
	return parseInto(record, [&](IntRecordRow& row) { return RowWrapper::parseJSON(descriptor(), body, row, __FILE__); });
}

bool DvDevInitUsb::parseXML(const std::string& body, DvDevInitUsb& record)
{
	// Differs from the JSON form just in the wrapper function called; table, row and failure rule
	// are the same.
	return parseInto(record, [&](IntRecordRow& row) { return RowWrapper::parseXML(descriptor(), body, row, __FILE__); });
}

} } } // namespace ZT::TovakWeb::Entity
