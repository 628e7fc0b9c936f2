//
// DvInterruptPortToRead.cpp
//

#include "ZT_TovakWeb/Entities/DvInterruptPortToRead.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	const int COL_ID_DV_PORT = 0;
	const int COL_ID_DV_INTERRUPT = 1;

	const std::string TABLE("dv_interrupt_port_to_read");
	const std::string ID_DV_PORT("id_dv_port");
	const std::string ID_DV_INTERRUPT("id_dv_interrupt");

	/// The record as the engine walks it: one column per field.
	class RecordRow: public ZT::Utility::Data::Entity
	{
	public:
		RecordRow(int port, int interrupt):
			Entity(false)
		{
			setColumnCnt(2);
			vars[COL_ID_DV_PORT] = port;
			vars[COL_ID_DV_INTERRUPT] = interrupt;
		}

		const std::string& getTableName() const override
		{
			return TABLE;
		}

		const std::vector<const std::string*>& getColNames() const override
		{
			static const std::vector<const std::string*> names{&ID_DV_PORT, &ID_DV_INTERRUPT};
			return names;
		}

		void setPK(int, bool) override
		{
		}
	};

	void markupKeyText(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top)
	{
		RowWrapper::markupValue(property, factory, top, bothKeys(row));
	}

	const PropertyHook KEY_TEXT{markupKeyText, nullptr};

	/// Parses into a copy, so that a refused body leaves the pair as it was.
	template <typename Parse>
	bool parseInto(std::tuple<int, int>& pair, Parse parse)
	{
		RecordRow row(std::get<0>(pair), std::get<1>(pair));
		if (!parse(row))
			return false;
		pair = std::make_tuple(row.vars[COL_ID_DV_PORT].convert<int>(), row.vars[COL_ID_DV_INTERRUPT].convert<int>());
		return true;
	}
}

const RowDescriptor& DvInterruptPortToRead::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {COL_ID_DV_PORT, COL_ID_DV_INTERRUPT}, nullptr, -1,
		C::OBJECT_4242_PERIPHERIAL_INTERRUPT_PORT_TO_READ, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_STRING, -1, P::SHOWN_DERIVED, P::READ_NOT, 0, nullptr, false, &KEY_TEXT},
			{C::PROPERTY_PORT_IDENTIFIER, M::BASE_UNSIGNED, COL_ID_DV_PORT, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_BODIES,
				C::URL_PERIPHERALS_PORTS, false},
			{C::PROPERTY_INTERRUPT_IDENTIFIER, M::BASE_UNSIGNED, COL_ID_DV_INTERRUPT, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_BODIES, C::URL_PERIPHERALS_INTERRUPTS, false},
		},
		{},
		&RowWrapper::PLAIN_RECORDS,
		{},
		bothKeys};
	return table;
}

void DvInterruptPortToRead::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path)
{
	RowWrapper::markup(descriptor(), RecordRow(props.id_dv_port, props.id_dv_interrupt), factory, top, path);
}

bool DvInterruptPortToRead::parseJSON(const std::string& body, std::tuple<int, int>& pair)
{
	return parseInto(pair, [&](RecordRow& row) { return RowWrapper::parseJSON(descriptor(), body, row, __FILE__); });
}

bool DvInterruptPortToRead::parseXML(const std::string& body, std::tuple<int, int>& pair)
{
	return parseInto(pair, [&](RecordRow& row) { return RowWrapper::parseXML(descriptor(), body, row, __FILE__); });
}

} } } // namespace ZT::TovakWeb::Entity
