//
// KemObjectOutput.h
//
// The base of the served output objects: the command priority array.
//

#ifndef ZT_BACnetServer_KemObjectOutput_INCLUDED
#define ZT_BACnetServer_KemObjectOutput_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectOutput: public KemObject
	/// An output object, and the base of the value objects. A commandable present value (the object
	/// type is commandable and the object has Priority_Array and Relinquish_Default) is the result
	/// of a 16-level priority array; the winning command is written to the bound port.
{
public:
	static constexpr unsigned int PRIORITY_COUNT = 16;
	static constexpr unsigned int RELINQUISH_INDEX = 16;
		/// getPresentValueFromOL()'s result when Relinquish_Default gave the present value.
	static constexpr int PROPERTY_EXTERNAL_PRIORITY = 540;
		/// The proprietary property that holds the priority of values reported by the port.

	KemObjectOutput(int idBnDeviceObject, int instance);

	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr) override;
		/// Present_Value from the priority array, Priority_Array, everything else through the base.

	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;
		/// Present_Value as a command at the write's priority; everything else through the base.

	void commandExternalCovFromPeripheral(const DataApplicationValue& value) override;
		/// A value reported by the port, entered at the external priority.

	void afterAllRetrieved() override;
		/// Builds the priority array and writes the start value to the port.

	bool decoupledWhileOutOfService() const override;
		/// True: out of service, the present value the priority array gives does not reach the port.

	void outOfServiceChanged(bool outOfService) override;
		/// Back in service, the port takes the present value as the priority array gives it now.

	virtual bool descValidateValue(const DataApplicationValue& value) const = 0;
		/// Whether the value may be commanded into the present value.

	bool setPriorityValue(unsigned int index, const DataApplicationValue& value, bool force,
		const DataApplicationValue* previous);
		/// Enters value (a NULL relinquishes) at array index 0 to 15, recomputes the present value and
		/// writes it to the port when it changed (or with force, or without an array). True when the
		/// command took effect.

	unsigned int getPresentValueFromOL(DataApplicationValue& value) const;
		/// The present value the priority array yields; the index of the winning entry, or 16 when
		/// Relinquish_Default was used.

	void getRelinquishValue(DataApplicationValue& value) const;
		/// Relinquish_Default in the tag stored with the property. Poco::NotFoundException (code
		/// 1506) when it has no value.

	unsigned int getProprietaryExternalPriority() const;
		/// The external priority, 0 without proprietary property 540. Poco::RangeException for 0, 6
		/// or a value above 16.

	std::vector<DataApplicationValue> getPriorityArray() const;
		/// Empty, or the 16 entries.

protected:
	~KemObjectOutput() override;

	std::vector<std::unique_ptr<DataApplicationValue>> _priorityArray;
		/// Entry i holds the command at priority i + 1, null while that priority commands nothing: a value
		/// is as large as the longest string it can hold, and most priorities of most objects are empty.
	BACNET_APPLICATION_TAG _priorityTag = BACNET_APPLICATION_TAG_NULL;
		/// The present value's tag, which every command is given.

	DataApplicationValue prioritySlot(std::size_t index) const;
		/// Entry index of the array: the command, or a NULL of the present value's tag.

private:
	const DataApplicationValue& presentValueFromOL(unsigned int& index) const;
		/// The winning entry of the priority array, or the Relinquish_Default value with index 16;
		/// valid until the array or the stored Relinquish_Default changes.

	const DataApplicationValue& relinquishValue() const;
		/// The Relinquish_Default value as getRelinquishValue() gives it, without a copy.

	mutable std::string _relinquishText;
	mutable int _relinquishTag = -1;
	mutable DataApplicationValue _relinquishValue;
		/// The stored Relinquish_Default text and tag last converted, and the value they gave: a
		/// read of the present value without a command converts the text only when it changed.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectOutput_INCLUDED
