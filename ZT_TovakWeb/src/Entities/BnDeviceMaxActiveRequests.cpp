//
// BnDeviceMaxActiveRequests.cpp
//

#include "Entities/BnDeviceMaxActiveRequests.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	// Lets a plain record of three fields use the same property-table engine as the database rows.
	// RecordRow copies the fields into the columns of a temporary Entity; markup() writes from
	// such a copy, and both parsers read into one and copy it back only on success. The
	// descriptor, RecordRow and its list of column names rely on these indexes, so they have to
	// change together. accepts() and propertyMapper() answer for a single property without a
	// record.
	const int COL_DEVICE_INSTANCE = 0;
	const int COL_MAX_ACTIVE_REQUESTS = 1;
	const int COL_COMMENT = 2;

	const std::string TABLE("bn_device_max_active_requests");
	const std::string DEVICE_INSTANCE("device_instance");
	const std::string MAX_ACTIVE_REQUESTS("max_active_requests");
	const std::string COMMENT("comment");

	/// The record as the engine walks it: one column per field.
	class RecordRow: public ZT::Utility::Data::Entity
	{
	public:
		explicit RecordRow(const BnDeviceMaxActiveRequests::Properties& props):
			Entity(false)
		{
			// The highest index, COL_COMMENT, is 2, so the assignments below need three columns.
			setColumnCnt(3);
			vars[COL_DEVICE_INSTANCE] = props.device_instance;
			vars[COL_MAX_ACTIVE_REQUESTS] = props.max_active_requests;
			vars[COL_COMMENT] = props.comment;
		}

		void copyTo(BnDeviceMaxActiveRequests::Properties& props) const
		{
			props.device_instance = vars[COL_DEVICE_INSTANCE].convert<int>();
			props.max_active_requests = vars[COL_MAX_ACTIVE_REQUESTS].convert<int>();
			props.comment = vars[COL_COMMENT].convert<std::string>();
		}

		const std::string& getTableName() const override
		{
			return TABLE;
		}

		const std::vector<const std::string*>& getColNames() const override
		{
			// The order has to match the COL_ indexes, as position 0 names column 0 and so on. The
			// vector holds pointers, so the strings sit at namespace scope, where they outlive it.
			static const std::vector<const std::string*> names{&DEVICE_INSTANCE, &MAX_ACTIVE_REQUESTS, &COMMENT};
			return names;
		}

		// Does nothing: the record is identified by its device instance, an ordinary column, and
		// has no separate key to receive.
		void setPK(int, bool) override
		{
		}
	};

	/// Parses into a copy, so that a refused body leaves the record as it was.
	template <typename Parse>
	bool parseInto(BnDeviceMaxActiveRequests& record, Parse parse)
	{
		// The copy starts from the record's present values, so a column that the parser leaves
		// alone comes back unchanged.
		RecordRow row(record.props);
		if (!parse(row))
			return false;
		row.copyTo(record.props);
		return true;
	}
}

const RowDescriptor& BnDeviceMaxActiveRequests::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// 4194303 is 2^22 - 1, the largest number that fits BACnet's 22-bit instance field.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {COL_DEVICE_INSTANCE},
		.displayNameColumn = COL_MAX_ACTIVE_REQUESTS, .type = C::OBJECT_4242_BACNET_DEVICE_MAX_ACTIVE_REQUESTS,
		.properties = {
			{.name = C::PROPERTY_DEVICE_INSTANCE, .baseType = M::BASE_UNSIGNED, .column = COL_DEVICE_INSTANCE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 4194303},
			{.name = C::PROPERTY_MAX_ACTIVE_REQUESTS, .baseType = M::BASE_UNSIGNED, .column = COL_MAX_ACTIVE_REQUESTS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_BODIES,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 2147483647},
			{.name = C::PROPERTY_COMMENT, .baseType = M::BASE_STRING, .column = COL_COMMENT, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_BODIES},
		}, .policy = &RowWrapper::PLAIN_RECORDS};
	return table;
}

void BnDeviceMaxActiveRequests::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path)
{
	RowWrapper::markup(descriptor(), RecordRow(props), factory, top, path);
}

// Does not consult the descriptor, so a property added to the table needs its own branch here too.
std::string BnDeviceMaxActiveRequests::propertyMapper(const std::string& property)
{
	if (property == ConstMarkupHelper::PROPERTY_DEVICE_INSTANCE)
		return DEVICE_INSTANCE;
	if (property == ConstMarkupHelper::PROPERTY_MAX_ACTIVE_REQUESTS)
		return MAX_ACTIVE_REQUESTS;
	if (property == ConstMarkupHelper::PROPERTY_COMMENT)
		return COMMENT;
	return std::string();
}

bool BnDeviceMaxActiveRequests::accepts(const std::string& property, const std::string& value)
{
	// The range expression is evaluated before the loop variable comes into scope, so descriptor()
	// calls the method here, while descriptor in the body means the current entry.
	for (const PropertyDescriptor& descriptor : descriptor().properties)
	{
		if (property != descriptor.name)
			continue;
		try
		{
			// The checked value itself is dropped: what counts is whether checkedValue() throws,
			// and a Poco exception becomes false.
			RowWrapper::checkedValue(descriptor, value);
			return true;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
	}
	// An unknown property name gives the same answer as a value that does not fit.
	return false;
}

bool BnDeviceMaxActiveRequests::parseJSON(const std::string& body, BnDeviceMaxActiveRequests& record)
{
	return parseInto(record, [&](RecordRow& row) { return RowWrapper::parseJSON(descriptor(), body, row, __FILE__); });
}

bool BnDeviceMaxActiveRequests::parseXML(const std::string& body, BnDeviceMaxActiveRequests& record)
{
	return parseInto(record, [&](RecordRow& row) { return RowWrapper::parseXML(descriptor(), body, row, __FILE__); });
}

} } } // namespace ZT::TovakWeb::Entity
