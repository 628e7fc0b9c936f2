//
// DvProduct.cpp
//

#include "ZT_Peripherals/Entity/DvProduct.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps a product row and owns its properties, loaded on first request and kept afterwards. The
// product's key is passed down to the properties, and saving stores the product ahead of them.
const std::vector<const std::string*> DvProduct::_colNames{
	&Names::ID_DV_PRODUCT,
	&Names::ID_DV_VENDOR,
	&Names::ID_PRODUCT,
	&Names::ID_DV_BUS_TYPE,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::VERSION};
// Positions index vars in the order of _colNames, key first.
const int DvProduct::_COL_ID_DV_PRODUCT = 0;
const int DvProduct::_COL_ID_DV_VENDOR = 1;
const int DvProduct::_COL_ID_PRODUCT = 2;
const int DvProduct::_COL_ID_DV_BUS_TYPE = 3;
const int DvProduct::_COL_NAME = 4;
const int DvProduct::_COL_DESCRIPTION = 5;
const int DvProduct::_COL_VERSION = 6;

DvProduct::DvProduct(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvProduct::~DvProduct() = default;

const std::string& DvProduct::getTableName() const
{
	return Names::DV_PRODUCT;
}

const std::vector<const std::string*>& DvProduct::getColNames() const
{
	return _colNames;
}

DvProduct& DvProduct::operator=(const DvProduct& other)
{
	if (this != &other)
	{
		// Base data and properties are copied in two steps, so a further child collection would
		// need its own line.
		copyBaseStuff(other);
		_properties = other._properties;
	}
	return *this;
}

void DvProduct::setPK(int key, bool markModified)
{
	Dv::setPK(key, markModified);
	// Keeps the properties' link column equal to the product's key, also when an insert assigns
	// it.
	_properties.setLinkKey(DvProperty::_COL_ID_DV_PRODUCT, key);
}

int DvProduct::retrieveDvProperties(const std::string* where, const std::vector<Poco::Dynamic::Var>* values)
{
	return _properties.load(*this, where, values);
}

std::map<int, DvProperty>* DvProduct::getDvProperties()
{
	// A null map means not loaded yet; once it exists, no further query is made.
	if (!_properties.get())
		retrieveDvProperties();
	return _properties.get();
}

void DvProduct::addDvProperty(DvProperty& property)
{
	// As a vendor's products: the property belongs to the product it was read with.
	property.setVar(DvProperty::_COL_ID_DV_PRODUCT, Poco::Dynamic::Var(getPK()), true);
	_properties.add(property);
}

int DvProduct::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// The properties store the product's key, which a new product has only after this call.
	const int result = server.update(*this, keys);
	return result + _properties.update(server, keys);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
