//
// ApAppProperty.h
//
// A row of ap_app_property.
//

#ifndef ZT_BACnetApps_Entity_ApAppProperty_INCLUDED
#define ZT_BACnetApps_Entity_ApAppProperty_INCLUDED

#include "ZT_BACnetApps/Entity/ApAppChild.h"

#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class ApAppProperty: public ApAppChild
	/// One property (parameter) of an app: its number within the app, its BACnet data type,
	/// application tag and structure, its default value in the stored text form of a BACnet value
	/// and its engineering unit. A property that is its own parent is the root of the app's
	/// property tree.
{
public:
	static constexpr int _COL_ID_AP_APP_PROPERTY = 0;
	static constexpr int _COL_ID_PARENT_PROPERTY = 2;
	static constexpr int _COL_ID = 3;
	static constexpr int _COL_ID_BN_DATATYPE = 4;
	static constexpr int _COL_ID_BN_APP_TAG = 5;
	static constexpr int _COL_STRUCTURE = 6;
	static constexpr int _COL_NR_OF_ELEMENTS = 7;
	static constexpr int _COL_ELEMENT_LENGTH = 8;
	static constexpr int _COL_ACCESS = 9;
	static constexpr int _COL_NAME = 10;
	static constexpr int _COL_DESCRIPTION = 11;
	static constexpr int _COL_DEFAULT_VALUE = 12;
	static constexpr int _COL_ID_BN_ENG_UNIT = 13;
	static constexpr int _COL_INTERNAL_USE_ONLY = 14;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_app_property in index order.

	explicit ApAppProperty(bool isNew = false);
		/// A new row (no defaults) or an empty object to read a row into.

	~ApAppProperty() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key; the server keeps the key condition. Returns the rows read.
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApAppProperty)

#endif // ZT_BACnetApps_Entity_ApAppProperty_INCLUDED
