//
// DvProduct.h
//
// A row of dv_product.
//

#ifndef ZT_Peripherals_Entity_DvProduct_INCLUDED
#define ZT_Peripherals_Entity_DvProduct_INCLUDED

#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/Entity/Dv.h"
#include "ZT_Peripherals/Entity/DvProperty.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityChildMap.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <Poco/Dynamic/Var.h>

#include <map>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvProduct: public Dv
	/// A row of dv_product: a kind of device of a vendor, found on one kind of bus, with its properties as
	/// children.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_PRODUCT;
	static const int _COL_ID_DV_VENDOR;
	static const int _COL_ID_PRODUCT;
	static const int _COL_ID_DV_BUS_TYPE;
	static const int _COL_NAME;
	static const int _COL_DESCRIPTION;
	static const int _COL_VERSION;

	explicit DvProduct(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	DvProduct(const DvProduct& other) = default;
		/// A copy with copies of the other's properties.

	DvProduct& operator=(const DvProduct& other);
		/// Copies the other's columns, status, updateable columns and key, and replaces the property map
		/// by a copy of the other's (absent where the other's is).

	~DvProduct() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;

	int getIdDvProduct() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PRODUCT)).convert<int>(); }
	int getIdDvVendor() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_VENDOR)).convert<int>(); }
	BUS_TYPE getBusType() const { return static_cast<BUS_TYPE>(vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS_TYPE)).convert<int>()); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".
	void setBusType(BUS_TYPE type) { setVar(_COL_ID_DV_BUS_TYPE, static_cast<int>(type), true); }
		/// Stores the number as it is; the bus types are not checked here.
	void setVersion(const std::string& version) { setVar(_COL_VERSION, version, true); }
		/// Stores the key and writes it into the id_dv_product column of every property in the map,
		/// marked modified.

	int retrieveDvProperties(const std::string* where = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Loads the product's properties from the main database into the property map, replacing what
		/// it held, with an optional extra condition and its values. Returns the rows read; without any
		/// the map is absent.

	std::map<int, DvProperty>* getDvProperties();
		/// The property map, loaded on first use; null when the product has no properties.

	void addDvProperty(DvProperty& property);
		/// Marks the property new (while its key is temporary) and puts a copy of it into the map under
		/// its key, replacing a property stored there.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the product, then its properties in ascending map-key order; the sum of the engine's
		/// results. The keys of inserted rows are appended to keys when given.

private:
	ZT::Utility::Data::EntityChildMap<DvProperty> _properties;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvProduct)

#endif // ZT_Peripherals_Entity_DvProduct_INCLUDED
