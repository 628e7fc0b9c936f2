//
// DvProperty.h
//
// A row of dv_property.
//

#ifndef ZT_Peripherals_Entity_DvProperty_INCLUDED
#define ZT_Peripherals_Entity_DvProperty_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvProperty: public Dv
	/// A row of dv_property: a register or value of a product, which ports instantiate. Bit offset, bit count,
	/// data type and scaling are catalogue values; a port takes its own from its extended properties.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_PROPERTY;
	static const int _COL_ID_DV_PRODUCT;
	static const int _COL_PROPERTY_ID;
	static const int _COL_NAME;
	static const int _COL_DESCRIPTION;
	static const int _COL_RW;
	static const int _COL_BUFFER_SIZE;
	static const int _COL_BIT_OFFSET;
	static const int _COL_BIT_COUNT;
	static const int _COL_ID_DATATYPE;
	static const int _COL_MSB_FIRST;
	static const int _COL_SWAP_BYTES_IN_WORD;
	static const int _COL_SCALE_OFFSET;
	static const int _COL_SCALE_SCALE;
	static const int _COL_TIMEOUT_READ;
	static const int _COL_TIMEOUT_WRITE;
	static const int _COL_MAX_POLL_RATE;

	explicit DvProperty(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvProperty() override;

	void setBitOffset(int value) { setVar(_COL_BIT_OFFSET, value, true); }
	void setBitCount(int value) { setVar(_COL_BIT_COUNT, value, true); }
	void setMsbFirst(int value) { setVar(_COL_MSB_FIRST, value, true); }
	void setSwapBytesInWord(int value) { setVar(_COL_SWAP_BYTES_IN_WORD, value, true); }
	void setScaleOffset(double value) { setVar(_COL_SCALE_OFFSET, value, true); }
	void setScaleScale(double value) { setVar(_COL_SCALE_SCALE, value, true); }
	void setTimeoutRead(int value) { setVar(_COL_TIMEOUT_READ, value, true); }
	void setTimeoutWrite(int value) { setVar(_COL_TIMEOUT_WRITE, value, true); }
	void setMaxPollRate(int value) { setVar(_COL_MAX_POLL_RATE, value, true); }
		/// Store the value as it is, the column marked modified when it changed.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvProperty)

#endif // ZT_Peripherals_Entity_DvProperty_INCLUDED
