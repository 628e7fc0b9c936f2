//
// KemObjectPulseConverter.h
//
// A Pulse Converter (object type 24): counts the pulses of a port.
//

#ifndef ZT_BACnetServer_KemObjectPulseConverter_INCLUDED
#define ZT_BACnetServer_KemObjectPulseConverter_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

#include <Poco/Clock.h>
#include <Poco/Timestamp.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectPulseConverter: public KemObject
	/// A Pulse Converter (object type 24). Counts the pulses of the port its Present_Value is bound
	/// to and presents Count x Scale_Factor as Present_Value; a client sets the count through
	/// Adjust_Value. Count and Update_Time are kept in the database, but written at most once per
	/// store interval while pulses arrive (a tenth of Cov_Period, else 120 s); every read of a
	/// property the class answers, the next tick after the interval and the destructor write a
	/// count that is still pending.
{
public:
	struct Properties
		/// The values the object counts with.
	{
		Properties();

		float scaleFactor;
			/// Scale_Factor; 1.0 until read.
		std::uint32_t count;
			/// Count; wraps after 4294967295.
		Poco::Timestamp updateTime;
			/// The time of the last counted pulse; 0 (the epoch) for none.
		std::int64_t covPeriodMicros;
			/// Cov_Period in microseconds; 0 when the object has none.
	};

	static constexpr std::int64_t DEFAULT_STORE_INTERVAL_MICROS = 120000000;
		/// The store interval of an object without Cov_Period.

	KemObjectPulseConverter(int idBnDeviceObject, int instance);

	void afterConstructMustCall() override;
		/// The base's initialisation, then the counting values from the database.

	void tickSeconds(unsigned int elapsedSeconds, const Poco::Timestamp& now) override;
		/// Writes a pending count once the store interval has passed since the last store.

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_PULSE_CONVERTER.

	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr) override;
		/// Count, Update_Time and Present_Value; the rest through the base. A pending count is
		/// written first.

	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;
		/// Adjust_Value and Scale_Factor; the rest through the base.

	int readPropertyPresentValue(BACnet_Read_Property_Data& rp, DataApplicationValue* out) override;
		/// The kept present value when the object keeps one, else Count x Scale_Factor, as Real.

	void pulse(int propertyId) override;
		/// Counts a pulse of the port bound to Present_Value.

	void initProperties();
		/// Takes Scale_Factor, Count, Update_Time (with a count above 0) and Cov_Period from the
		/// database and sets the present value.

	void afterPropertyWritten(BACNET_PROPERTY_ID propertyId) override;
		/// The base's, and a new Cov_Period taken as the store interval's base.

	void cov();
		/// Stores Count x Scale_Factor as present value, reporting COV, when the object takes part
		/// in COV; does nothing otherwise.

	void updateCountAndUpdateTime();
		/// Writes Count and Update_Time to the database unless no pulse was ever counted.

	int readPropertyCount(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out);
	int readPropertyUpdateTime(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out);

	bool writePropertyAdjustValue(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value);
		/// Sets the count so that the present value becomes about the written value; keeps the old
		/// count in Count_Before_Change and the time in Count_Change_Time.

	bool writePropertyScaleFactor(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value);
		/// Takes the new factor; the count stays, so the present value follows the factor.

	const Properties& properties() const;
		/// The values the object counts with.

	bool isDirty() const;
		/// Whether a counted pulse has not been written to the database yet.

	static std::uint32_t countForAdjustValue(float adjustValue, float scaleFactor);
		/// The count that an Adjust_Value gives: 0 for 0; 4294967295 with a scale factor of 0; else
		/// the quotient truncated toward zero, 0 when it is negative or not a number, 4294967295
		/// when it is larger than that.

protected:
	~KemObjectPulseConverter() override;
		/// Writes a pending count.

private:
	float presentValueNow() const;
		/// Count x Scale_Factor.

	bool storeIntervalPassed() const;

	bool readStoredNumber(int propertyId, ZT::BACnet::DataApplicationValue& value);
		/// The stored value of the property when it is a number; false otherwise.

	void takeCovPeriod();
		/// Cov_Period from the database (kept when it holds no Unsigned) and the store interval it gives.

	Properties _values;
	Poco::Clock _lastStore;
		/// When Count and Update_Time were last written; starts at construction.
	std::int64_t _storeIntervalMicros;
	bool _dirty;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectPulseConverter_INCLUDED
