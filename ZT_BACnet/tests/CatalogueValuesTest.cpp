// Every row of the property catalogue of a real database, with a value of its data type in a ReadProperty
// acknowledgement: the value container either reads it and writes the same octets back (also through its
// stored text form and its markup), or refuses the type with a BACnet error; nothing is thrown.

#include "ComplexValueCheck.h"
#include "TestSupport.h"
#include "ValueSamples.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/readprop.h>

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Service::ObjectAccess::ReadPropertyAck;
using ZT::Utility::OctetBuffer;

namespace {

std::string hexOf(const unsigned char* octets, std::size_t length)
{
	std::string hex;
	return OctetBuffer(octets, static_cast<unsigned int>(length)).getHexString(hex, false);
}

struct Row
{
	int objectType;
	int property;
	int datatype;
	int tag;
	int structure;

	std::string what() const
	{
		return "object type " + std::to_string(objectType) + ", property " + std::to_string(property) +
			", data type " + std::to_string(datatype) + (structure ? "[]" : "");
	}
};

/// The value octets of a row, in hexadecimal: one value, or two for a list; empty when there is no sample.
std::string valueOf(const Row& row, bool& refused)
{
	refused = false;
	if (row.tag != BACNET_APPLICATION_TAG_NULL || row.datatype < BACNET_DT_ANY)
	{
		const std::string one = ZT::Test::primitiveSample(row.tag);
		return row.structure ? one + one : one;
	}
	const auto found = ZT::Test::constructedSamples().find(row.datatype);
	if (found == ZT::Test::constructedSamples().end())
		return std::string();
	refused = found->second.refused;
	const std::string second = found->second.second.empty() ? found->second.first : found->second.second;
	return row.structure ? found->second.first + second : found->second.first;
}

/// A ReadProperty acknowledgement of instance 1 of the row's object type with the value octets.
OctetBuffer acknowledgementOf(const Row& row, const std::string& valueHex)
{
	OctetBuffer value(valueHex);
	BACnet_Read_Property_Data data{};
	data.object_type = static_cast<BACNET_OBJECT_TYPE>(row.objectType);
	data.object_instance = 1;
	data.object_property = static_cast<BACNET_PROPERTY_ID>(row.property);
	data.array_index = BACNET_ARRAY_ALL;
	data.application_data = value.begin();
	data.application_data_len = static_cast<int>(value.size());
	OctetBuffer apdu(1476);
	const int length = rp_ack_encode_apdu(apdu.begin(), 1, &data);
	apdu.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
	return apdu;
}

class CatalogueValues: public ::testing::Test
{
protected:
	std::vector<Row> rows() const
	{
		std::vector<int> objectTypes, properties, datatypes, tags, structures;
		Poco::Data::Statement select(db.session());
		select << "SELECT id_bn_object_type, id_bn_property_type, id_bn_datatype, tag, tag_structure "
			"FROM bn_properties_in_object ORDER BY id_bn_properties_in_object",
			into(objectTypes), into(properties), into(datatypes), into(tags), into(structures), now;
		std::vector<Row> result;
		for (std::size_t i = 0; i < objectTypes.size(); ++i)
			result.push_back({objectTypes[i], properties[i], datatypes[i], tags[i], structures[i]});
		return result;
	}

	ZT::Test::TestDatabase db;
};

TEST_F(CatalogueValues, EveryRowsValueRoundTripsOrIsRefusedWithAnError)
{
	const std::vector<Row> catalogue = rows();
	ASSERT_GT(catalogue.size(), 1000u);

	// One value of each kind of descriptor, for the text form and the markup.
	std::map<std::tuple<int, int, int>, ValueContainer> kinds;
	std::map<int, unsigned int> refusedRows;
	for (const Row& row: catalogue)
	{
		SCOPED_TRACE(row.what());
		bool refused = false;
		const std::string valueHex = valueOf(row, refused);
		if (valueHex.empty())
		{
			ADD_FAILURE() << "no sample of the data type";
			continue;
		}
		int read = 0;
		DataError error;
		ValueContainer value;
		ValueContainer::DataPropertyInObject descriptor;
		if (ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(row.objectType),
			static_cast<BACNET_PROPERTY_ID>(row.property), descriptor))
		{
			// As a peer's acknowledgement, read and written again.
			const OctetBuffer apdu = acknowledgementOf(row, valueHex);
			ASSERT_GT(apdu.size(), 0u);
			ReadPropertyAck ack;
			ASSERT_NO_THROW(read = ack.decode(apdu.begin(), static_cast<unsigned int>(apdu.size()), nullptr, &error));
			if (read > 0)
			{
				OctetBuffer again;
				ASSERT_GT(ack.encode(1, again, 0), 0);
				EXPECT_EQ(hexOf(apdu.begin(), apdu.size()), hexOf(again.begin(), again.size()));
				value = ack.getValue();
			}
		}
		else
		{
			// The descriptor cache keys properties by 22 bits: the container is given the row's descriptor.
			descriptor.type = static_cast<BACnetDataType>(row.datatype);
			descriptor.tag = static_cast<BACNET_APPLICATION_TAG>(row.tag);
			descriptor.structure = row.structure;
			const OctetBuffer octets(valueHex);
			ZT::BACnet::DataErrorRef reported(error.errorClass, error.errorCode);
			ASSERT_NO_THROW(read = value.decode(octets.begin(), static_cast<int>(octets.size()), 0, descriptor, -1,
				reported));
			if (read > 0)
			{
				unsigned char again[1476];
				const int length = value.encode(again);
				EXPECT_EQ(valueHex, hexOf(again, length > 0 ? static_cast<std::size_t>(length) : 0));
			}
		}
		if (refused)
		{
			EXPECT_EQ(-1, read);
			EXPECT_EQ(ERROR_CLASS_PROPERTY, error.errorClass);
			EXPECT_EQ(ERROR_CODE_DATATYPE_NOT_SUPPORTED, error.errorCode);
			++refusedRows[row.datatype];
			continue;
		}
		EXPECT_GT(read, 0);
		if (read > 0)
			kinds.emplace(std::make_tuple(row.datatype, row.tag, row.structure), value);
	}
	// Log-multiple records and the read-access types of a group are the types the container does not hold.
	EXPECT_EQ((std::map<int, unsigned int>{{BACNET_DT_LOG_MULTIPLE_RECORD, 1}, {BACNET_DT_READ_ACCESS_RESULT, 1},
		{BACNET_DT_READ_ACCESS_SPECIFICATION, 1}}), refusedRows);

	for (const auto& kind: kinds)
	{
		const ValueContainer& value = kind.second;
		SCOPED_TRACE("data type " + std::to_string(std::get<0>(kind.first)));
		unsigned char octets[1476];
		const int length = value.encode(octets);
		std::string text;
		ASSERT_NO_THROW(value.getText(text));
		ValueContainer stored;
		EXPECT_TRUE(stored.setText(static_cast<BACnetDataType>(std::get<0>(kind.first)),
			static_cast<BACNET_APPLICATION_TAG>(std::get<1>(kind.first)), text, true)) << text;
		unsigned char back[1476];
		const int backLength = stored.encode(back);
		EXPECT_EQ(hexOf(octets, static_cast<std::size_t>(length)), hexOf(back, static_cast<std::size_t>(backLength)));
		std::string display;
		EXPECT_NO_THROW(value.getString(display, ";", false));
	}
	for (const auto format: {ZT::Test::MarkupFormat::XML, ZT::Test::MarkupFormat::COMPACT_JSON})
	{
		const std::string document = ZT::Test::markupDocument(format, [&](ZT::BACnet::WS::MarkupFactory& factory) {
			for (const auto& kind: kinds)
			{
				// The markup of a primitive list is the caller's (a List of its elements); here the values only.
				if (kind.second.isPrimitive() && kind.second.getStructure() != 0)
					continue;
				kind.second.markup(factory, "t" + std::to_string(std::get<0>(kind.first)), false,
					static_cast<BACnetDataType>(std::get<0>(kind.first)));
			}
		});
		EXPECT_TRUE(ZT::Test::isWellFormed(format, document)) << document;
	}
}

} // namespace
