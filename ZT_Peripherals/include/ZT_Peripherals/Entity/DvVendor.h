//
// DvVendor.h
//
// A row of dv_vendor.
//

#ifndef ZT_Peripherals_Entity_DvVendor_INCLUDED
#define ZT_Peripherals_Entity_DvVendor_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"
#include "ZT_Peripherals/Entity/DvProduct.h"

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

class DvVendor: public Dv
	/// A row of dv_vendor: a maker of devices, with its products as children.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_VENDOR;
	static const int _COL_ID_VENDOR;
	static const int _COL_NAME;

	explicit DvVendor(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvVendor() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;

	int getIdDvVendor() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_VENDOR)).convert<int>(); }
		/// The key; a NULL column throws "Can not convert empty value.".
		/// Stores the key and writes it into the id_dv_vendor column of every product in the map, marked
		/// modified.

	int retrieveDvProducts(const std::string* where = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Loads the vendor's products (without their properties) from the main database into the
		/// product map, replacing what it held, with an optional extra condition and its values. Returns
		/// the rows read; without any the map is absent.

	std::map<int, DvProduct>* getDvProducts();
		/// The product map, loaded on first use; null when the vendor has no products.

	void addProduct(DvProduct& product);
		/// Marks the product new (while its key is temporary) and puts a copy of it, with copies of its
		/// properties, into the map under its key, replacing a product stored there.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the vendor, then each product in ascending map-key order followed at once by its
		/// properties; the sum of the engine's results. The keys of inserted rows are appended to keys
		/// when given.

private:
	ZT::Utility::Data::EntityChildMap<DvProduct> _products;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvVendor)

#endif // ZT_Peripherals_Entity_DvVendor_INCLUDED
