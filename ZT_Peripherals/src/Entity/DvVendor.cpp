//
// DvVendor.cpp
//

#include "ZT_Peripherals/Entity/DvVendor.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

const std::vector<const std::string*> DvVendor::_colNames{
	&Names::ID_DV_VENDOR,
	&Names::ID_VENDOR,
	&Names::NAME};
const int DvVendor::_COL_ID_DV_VENDOR = 0;
const int DvVendor::_COL_ID_VENDOR = 1;
const int DvVendor::_COL_NAME = 2;

DvVendor::DvVendor(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvVendor::~DvVendor() = default;

const std::string& DvVendor::getTableName() const
{
	return Names::DV_VENDOR;
}

const std::vector<const std::string*>& DvVendor::getColNames() const
{
	return _colNames;
}

void DvVendor::setPK(int key, bool markModified)
{
	Dv::setPK(key, markModified);
	_products.setLinkKey(DvProduct::_COL_ID_DV_VENDOR, key);
}

int DvVendor::retrieveDvProducts(const std::string* where, const std::vector<Poco::Dynamic::Var>* values)
{
	return _products.load(*this, where, values);
}

std::map<int, DvProduct>* DvVendor::getDvProducts()
{
	if (!_products.get())
		retrieveDvProducts();
	return _products.get();
}

void DvVendor::addProduct(DvProduct& product)
{
	// A product read with its vendor belongs to it: a vendor that already has its key (a PUT) gives
	// it now, a new one again through setPK once it is inserted.
	product.setVar(DvProduct::_COL_ID_DV_VENDOR, Poco::Dynamic::Var(getPK()), true);
	_products.add(product);
}

int DvVendor::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	const int result = server.update(*this, keys);
	return result + _products.updateAll(server, keys);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
