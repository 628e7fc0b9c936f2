//
// BnDeviceObjectProperty.h
//
// A row of bn_device_object_property.
//

#ifndef ZT_BACnet_Entity_BnDeviceObjectProperty_INCLUDED
#define ZT_BACnet_Entity_BnDeviceObjectProperty_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"
#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnet/Entity/BnPropertiesInObject.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <bacnet-stack/enums.h>

#include <Poco/Data/Statement.h>

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {

class ValueContainer;

namespace Entity {

class BnDeviceObject;

class BnDeviceObjectProperty: public Bn
	/// A row of bn_device_object_property: one configured property of a served object with its value in
	/// the stored text form of ValueContainer. It is always read joined with its catalogue row, from
	/// which it takes the property identifier (column 1, never written) and the data type of the value.
	///
	/// The static operations are the statements with which the BACnet server reads and writes single
	/// values by row key and lists the configured optional and proprietary properties of an object.
{
public:
	using Optional = BnPropertiesInObject::Optional;
		/// Bounds of the catalogue's optional column for retrievePropertyIDs().

	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_DEVICE_OBJECT_PROPERTY;
	static const int _COL_ID_BN_PROPERTY_TYPE;
	static const int _COL_ID_BN_DEVICE_OBJECT;
	static const int _COL_ID_BN_PROPERTIES_IN_OBJECT;
	static const int _COL_ID_DV_PORT;
	static const int _COL_VALUE;
	static const int _COL_POLL_RATE_SEC;

	explicit BnDeviceObjectProperty(bool isNew = false);
		/// A row of seven empty columns without links or value row; column 1 is not updateable.

	BnDeviceObjectProperty(const BnDeviceObjectProperty& other);
		/// Copies the columns, status, updateable mask and key, and the value row; a borrowed link is
		/// copied as borrowed, an owned one is not copied (the copy loads its own).

	BnDeviceObjectProperty& operator=(const BnDeviceObjectProperty& other);
		/// Copies the columns, status, updateable mask and key and replaces the value row by a copy of
		/// other's. The links of this row stay as they were.

	~BnDeviceObjectProperty() override;
		/// Deletes the value row and the links this row owns.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	bool operator<(const ZT::Utility::Data::Entity& other) const override;
		/// Compares the property identifiers.

	int operator()() const override;
		/// The property identifier: the key in the object's property map.
		/// Poco::InvalidAccessException "Can not convert empty value." when column 1 is empty.

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0 and writes the key into the value row's link column.

	int getIdBnDeviceObjectProperty() const;
		/// Column "id_bn_device_object_property"; Poco's conversion exception when it is empty.
	int getPropertyIdentifier() const;
		/// Column "id_bn_property_type"; Poco's conversion exception when it is empty.
	int getIdBnDeviceObject() const;
		/// Column "id_bn_device_object"; Poco's conversion exception when it is empty.
	int getIdBnPropertiesInObject() const;
		/// Column "id_bn_properties_in_object"; Poco's conversion exception when it is empty.

	std::string sqlFrom() const override;
		/// bn_device_object_property a,bn_properties_in_object b

	std::string sqlJoin() const override;
		/// a.id_bn_properties_in_object=b.id_bn_properties_in_object

	std::string sqlOrderBy() const override;
		/// "2": by property identifier.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys = nullptr);
		/// Writes the row, then its value row. Returns the sum of the engine's results.

	void setBnDeviceObject(BnDeviceObject* pObject);
		/// Borrows the object row (null: none) and copies its key into column 2.

	void objectMoved(const BnDeviceObject* pFrom, BnDeviceObject* pTo) noexcept;
		/// The object row it borrows has moved from pFrom to pTo: a borrowed link to pFrom names pTo.

	BnDeviceObject* retrieveBnDeviceObject();
		/// Reads the object row of column 2 unless the link is borrowed.

	BnDeviceObject* getBnDeviceObject();
		/// The object link, read first when absent.

	void setBnPropertiesInObject(BnPropertiesInObject* pCatalogue);
		/// Borrows the catalogue row (null: none) and takes its key through setIdBnPropertiesInObject().

	BnPropertiesInObject* retrieveBnPropertiesInObject();
		/// Reads the catalogue row of column 3 unless the link is borrowed.

	BnPropertiesInObject* getBnPropertiesInObject();
		/// The catalogue link, read first when absent.

	BnDeviceObjectPropertyValue* retrieveBnDeviceObjectPropertyValue();
		/// Reads the value row that refers to this row's key; nothing is read for a temporary key.

	BnDeviceObjectPropertyValue* getBnDeviceObjectPropertyValue();
		/// The value row, read first when absent.

	void addBnDeviceObjectPropertyValue(const BnDeviceObjectPropertyValue& value);
		/// Replaces the value row by a copy of value, marked new and linked to this row's key.

	void setIdBnPropertiesInObject(int catalogueKey);
		/// Looks up the property identifier of the catalogue row; when it exists, columns 1 and 3 take
		/// the identifier and the catalogue key (marked modified). Otherwise nothing changes.

	void setPropertyIdentifier(BACNET_PROPERTY_ID property);
		/// Looks up the catalogue row of the object's type and the property; when it exists, columns 3
		/// and 1 take its key and the property (marked modified). Otherwise nothing changes.
		/// Poco::NullPointerException when the row has no object (neither a link nor a readable row).

	void setValue(const ValueContainer& value);
		/// Stores the value's stored text form in column 5 (an empty text stays an empty text).

	ValueContainer& getValue(ValueContainer& value);
		/// Fills the container from column 5 with the data type and tag of the catalogue row; an empty
		/// or NULL column gives a NULL value. Poco::NullPointerException without a catalogue row.

	void printIt() const;
		/// Writes the key columns and the value text as one line to standard output.

	static bool dbUpdatePropertyValue(int key, const std::string& text, Poco::Data::Statement* pStatement = nullptr);
		/// Writes the value text of the property row with the key. Without a statement a statement of
		/// its own is run once; with one, the statement is prepared on its first use (bound by reference
		/// to process-wide storage) and only executed afterwards. Only the BACnet server thread calls it:
		/// calls must not overlap. Returns true; statement errors are exceptions.

	static bool dbGetPropertyValue(int key, std::string& text);
		/// Reads the value text of the property row with the key ("NULL" for a NULL column); false with
		/// an empty text when there is no such row.

	static int retrievePropertyIDs(unsigned int objectKey, Optional lower, Optional upper, std::vector<int>& properties);
		/// Replaces the list with the identifiers of the object's configured properties whose catalogue
		/// code lies strictly between the bounds, in the sort order of bn_property_type and never
		/// Property_List (371), followed by the end mark -1. Returns the number of identifiers.

protected:
	BnDeviceObject* _pBnDeviceObject;
	bool _ownsBnDeviceObject;
	BnPropertiesInObject* _pBnPropertiesInObject;
	bool _ownsBnPropertiesInObject;
	BnDeviceObjectPropertyValue* _pValue;

private:
	void copyValueRow(const BnDeviceObjectProperty& other);
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnDeviceObjectProperty)

#endif // ZT_BACnet_Entity_BnDeviceObjectProperty_INCLUDED
