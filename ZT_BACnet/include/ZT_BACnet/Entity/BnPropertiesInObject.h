//
// BnPropertiesInObject.h
//
// A row of the BACnet property catalogue.
//

#ifndef ZT_BACnet_Entity_BnPropertiesInObject_INCLUDED
#define ZT_BACnet_Entity_BnPropertiesInObject_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <bacnet-stack/enums.h>

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {

class BnDeviceObjectProperty;

class BnPropertiesInObject: public Bn
	/// A row of bn_properties_in_object: one property of one object type with its category and access,
	/// the data type, application tag and structure of its value, whether an empty value is acceptable
	/// and whether the object classes of the server compute it themselves.
	///
	/// Every read, write and markup of a property takes the type of its value from this table.
{
public:
	enum Optional
		/// The category and access codes of column optional. The category queries take an open range:
		/// (REQUIRED_NO_ACCESS, OPTIONAL_NO_ACCESS) is the required properties with some access,
		/// (OPTIONAL_NO_ACCESS, PROPRIETARY_NO_ACCESS) the optional and (PROPRIETARY_NO_ACCESS,
		/// NOT_SUPPORTED) the proprietary ones. Bit value 2 marks a writable property.
	{
		REQUIRED_NO_ACCESS = 0,
		REQUIRED_READ = 1,
		REQUIRED_WRITE = 2,
		REQUIRED_READ_AND_WRITE = 3,
		OPTIONAL_NO_ACCESS = 4,
		OPTIONAL_READ = 5,
		OPTIONAL_WRITE = 6,
		OPTIONAL_READ_AND_WRITE = 7,
		PROPRIETARY_NO_ACCESS = 8,
		PROPRIETARY_READ = 9,
		PROPRIETARY_WRITE = 10,
		PROPRIETARY_READ_AND_WRITE = 11,
		NOT_SUPPORTED = 12 ///< This code and every higher one lie outside all categories.
	};

	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_PROPERTIES_IN_OBJECT;
	static const int _COL_ID_BN_OBJECT_TYPE;
	static const int _COL_ID_BN_PROPERTY_TYPE;
	static const int _COL_OPTIONAL;
	static const int _COL_EMPTY_ALLOWED;
	static const int _COL_DEFAULT_VALUE;
	static const int _COL_ID_BN_DATATYPE;
	static const int _COL_TAG;
	static const int _COL_TAG_STRUCTURE;
	static const int _COL_LIST_REQUEST_TYPES;
	static const int _COL_DESCRIPTION;
	static const int _COL_MANAGED_INTERNALLY;

	explicit BnPropertiesInObject(bool isNew = false);
		/// A row of twelve empty columns without properties.

	BnPropertiesInObject(const BnPropertiesInObject& other);
		/// As the assignment below.

	BnPropertiesInObject& operator=(const BnPropertiesInObject& other);
		/// Copies the columns, status, updateable mask and key and replaces the properties by copies of
		/// other's.

	~BnPropertiesInObject() override;
		/// Deletes the properties.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0, then passes the key to every property held through its
		/// setIdBnPropertiesInObject(), which changes a property only when the catalogue row with that
		/// key exists in the database.

	int retrieve(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property);
		/// Drops the properties held, then reads the catalogue row of the pair into this row and clears
		/// its status; returns the number of rows read (0: the pair has no row and the columns are
		/// unchanged).

	static int retrieve(BACNET_OBJECT_TYPE objectType, Optional lower, Optional upper, std::vector<int>& properties);
		/// Replaces the list with the property identifiers of the object type whose code lies strictly
		/// between the bounds, in the sort order of bn_property_type and never Property_List (371),
		/// followed by the end mark -1. Returns the number of identifiers (without the end mark).

	int retrieveBnDeviceObjectProperties(const std::string* condition = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Reads the configured property rows that point to this catalogue row, narrowed by the optional
		/// condition and its values, keyed by property identifier. Returns the rows read; with none the
		/// map is absent.

	std::map<int, BnDeviceObjectProperty>* getBnDeviceObjectProperties();
		/// The properties, read first while the map is absent; null when there are none.

	BnDeviceObjectProperty* findBnDeviceObjectProperty(int property);
		/// The property with the identifier (properties read first when absent), or null.

protected:
	std::map<int, BnDeviceObjectProperty>* _pProperties;
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnPropertiesInObject)

#endif // ZT_BACnet_Entity_BnPropertiesInObject_INCLUDED
