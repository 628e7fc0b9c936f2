//
// TulMBus.cpp
//

#include "Bus/MBus/TulMBus.h"

#include "Bus/DataDevPort.h"
#include "Bus/MBus/DataPortInfoMBus.h"
#include "Bus/MBus/KemScannerMBus.h"
#include "Bus/MBus/MBusXml.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/ValueReliability.h"

#include <mbus/mbus.h>

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/String.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

using ZT::Utility::KemLogSystem;
using ZT::Utility::LogHelper;
using ZT::Utility::Message2;
using ZT::Utility::OctetBuffer;

namespace
{
	const unsigned int TOPOLOGY_NONE = 1;
	const unsigned int TOPOLOGY_SERIAL = 2;
	const int ADDRESS_SELECTED = 253;
	const int ADDRESS_BROADCAST = 255;
	const int REQUEST_UD2 = 0;
	const int REQUEST_CONTROL = 0xB1;
	const unsigned char CONTROL_REQ_UD2 = 0x7B;
	const unsigned char CONTROL_SND_UD = 0x53;
	const unsigned char CONTROL_FCB = 0x20;
	const long SEMAPHORE_WAIT_MS = 5000;

	const unsigned int ERR_NO_HANDLE = 530;
	const int ERR_NO_ADDRESS = 531;
	const int ERR_REQUEST_KIND = 532;
	const int ERR_SEND = 533;
	const int LOG_TIMEOUT = 534;
	const int LOG_INVALID_FRAME = 535;
	const int ERR_RECEIVE = 536;
	const int ERR_PARSE = 537;
	const int ERR_NO_NEXT_FRAME = 538;
	const int LOG_CONTEXT = 539;
	const int LOG_CONNECT = 540;
	const int LOG_BAUD_RATE = 541;
	const int ERR_TOPOLOGY = 542;
	const int LOG_RECORD_INDEX = 543;
	const int ERR_COLLISION = 544;
	const int ERR_NOT_FOUND = 545;
	const int LOG_SELECT_FAILED = 546;
	const int LOG_NO_PARITY = 547;
	const int LOG_OTHER_METER = 548;

	const int ERR_NO_XML = -20;
	const int ERR_NO_RECORD = -21;

	bool logAlways(const Message2& message)
	{
		KemLogSystem::logIfExists(message);
		return true;
	}

	void setCode(OctetBuffer& buffer, int code)
	{
		buffer.setInt(code, 4, true);
	}

	class BusAccess
		/// Holds the bus-access semaphore from construction until release() or the end of its
		/// scope, and takes it again on take(); never signals a semaphore that it does not hold.
	{
	public:
		explicit BusAccess(Poco::Event& semaphore): _semaphore(semaphore), _held(false)
		{
			take();
		}

		~BusAccess()
		{
			release();
		}

		void take()
		{
			if (!_held)
			{
				_semaphore.wait();
				_held = true;
			}
		}

		void release()
		{
			if (_held)
			{
				_held = false;
				_semaphore.set();
			}
		}

	private:
		Poco::Event& _semaphore;
		bool _held;
	};

	void freeFollowUps(mbus_frame& reply)
	{
		if (reply.next != nullptr)
		{
			mbus_frame_free(reply.next);
			reply.next = nullptr;
		}
	}

	/// The frame of the request, with the control field of its first telegram; null when it could
	/// not be allocated.
	mbus_frame* newRequest(int address, int requestKind)
	{
		mbus_frame* pRequest = nullptr;
		if (requestKind == REQUEST_UD2)
		{
			pRequest = mbus_frame_new(MBUS_FRAME_TYPE_SHORT);
			if (pRequest != nullptr)
				pRequest->control = CONTROL_REQ_UD2;
		}
		else
		{
			pRequest = mbus_frame_new(MBUS_FRAME_TYPE_CONTROL);
			if (pRequest != nullptr)
			{
				pRequest->control = CONTROL_SND_UD;
				pRequest->control_information = REQUEST_CONTROL;
			}
		}
		if (pRequest != nullptr)
			pRequest->address = static_cast<unsigned char>(address);
		return pRequest;
	}

	/// Chooses the address of the meter (see mbus_read_telegrams): 0 with the address in address,
	/// or the failure result.
	int selectAddress(mbus_handle* handle, int& address, const std::string& secondaryAddress, const TelegramLog& log)
	{
		if (address >= 1 && mbus_is_primary_address(address))
			return 0;
		if (mbus_is_secondary_address(secondaryAddress.c_str()))
		{
			const int selected = mbus_select_secondary_address(handle, secondaryAddress.c_str());
			switch (selected)
			{
			case MBUS_PROBE_SINGLE:
				address = ADDRESS_SELECTED;
				return 0;
			case MBUS_PROBE_COLLISION:
				log(Message2(ERR_COLLISION, secondaryAddress));
				return -ERR_COLLISION;
			case MBUS_PROBE_NOTHING:
				log(Message2(ERR_NOT_FOUND, secondaryAddress));
				return -ERR_NOT_FOUND;
			default:
				log(Message2(LOG_SELECT_FAILED, secondaryAddress, selected));
				return selected;
			}
		}
		if (mbus_is_primary_address(address))
			return 0;
		log(Message2(ERR_NO_ADDRESS, address));
		return -ERR_NO_ADDRESS;
	}

	/// Whether the secondary address of an answer's header is the one asked for: an F digit of the
	/// identification number, FFFF for the manufacturer and FF for version or medium ask for any.
	bool sameSecondaryAddress(const std::string& asked, const std::string& answered)
	{
		if (asked.size() != 16 || answered.size() != 16)
			return false;
		const auto wild = [&](std::size_t from, std::size_t count)
		{
			return Poco::icompare(asked.substr(from, count), std::string(count, 'F')) == 0;
		};
		for (std::size_t i = 0; i < 16; ++i)
		{
			const bool any = i < 8 ? (asked[i] == 'F' || asked[i] == 'f') : i < 12 ? wild(8, 4) : wild(i < 14 ? 12 : 14, 2);
			if (!any && std::toupper(static_cast<unsigned char>(asked[i])) != std::toupper(static_cast<unsigned char>(answered[i])))
				return false;
		}
		return true;
	}

	/// Who sent an answer that is not the asked meter's, for the log; empty when it is the asked
	/// meter's: a primary address answers with its own address in the A field, a meter selected by
	/// its secondary address with that address in the header of its data.
	std::string otherMeter(const mbus_frame& reply, const mbus_frame_data& data, int address, const std::string& secondaryAddress)
	{
		if (address != ADDRESS_SELECTED)
			return reply.address == address ? std::string() : std::to_string(reply.address);
		if (data.type != MBUS_DATA_TYPE_VARIABLE)
			return std::string();
		char answered[17] = "";
		mbus_data_variable_secondary_address(&data.data_var.header, answered);
		return sameSecondaryAddress(secondaryAddress, answered) ? std::string() : std::string(answered);
	}

	/// The one-line description of a read for the retry lines.
	void printRetry(const char* what, const DataPortInfoMBus& info, int result)
	{
		std::cout << LogHelper::timeStamp(false) << what << info.primaryAddress() << ", secondary address = \""
			<< info.secondaryAddress << "\", property ID = " << info.property_id << ", ret = " << result << std::endl;
	}

	const DataPortInfoMBus& mbusInfo(const DataPortInfo* pInfo)
	{
		const DataPortInfoMBus* pMBus = dynamic_cast<const DataPortInfoMBus*>(pInfo);
		if (pMBus == nullptr)
			throw Poco::InvalidArgumentException("not a port of an M-Bus bus");
		return *pMBus;
	}
}

int mbus_read_telegrams(mbus_handle* handle, int address, const std::string& secondaryAddress, int requestKind,
	mbus_frame* reply, int maxFrames)
{
	return mbus_read_telegrams(handle, address, secondaryAddress, requestKind, reply, maxFrames, logAlways);
}

int mbus_read_telegrams(mbus_handle* handle, int address, const std::string& secondaryAddress, int requestKind,
	mbus_frame* reply, int maxFrames, const TelegramLog& log)
{
	if (handle == nullptr)
		throw Poco::NullPointerException(Message2(0xFFFFFFFFu).exMsg(), ERR_NO_HANDLE);
	poco_check_ptr(reply);

	const int selected = selectAddress(handle, address, secondaryAddress, log);
	if (selected != 0)
		return selected;
	if (requestKind != REQUEST_UD2 && requestKind != REQUEST_CONTROL)
	{
		log(Message2(ERR_REQUEST_KIND, requestKind, address));
		return -ERR_REQUEST_KIND;
	}
	mbus_frame* pRequest = newRequest(address, requestKind);
	if (pRequest == nullptr)
	{
		std::cout << "failed to allocate mbus frame." << std::endl;
		return -1;
	}

	int result = 1;
	int count = 0;
	bool answered = false;
	mbus_frame* pReply = reply;
	for (int attempt = 0; attempt <= handle->max_data_retry;)
	{
		if (mbus_send_frame(handle, pRequest) == -1)
		{
			log(Message2(ERR_SEND, address, requestKind));
			result = -ERR_SEND;
			break;
		}
		const int received = mbus_recv_frame(handle, pReply);
		if (received == MBUS_RECV_RESULT_TIMEOUT)
		{
			log(Message2(LOG_TIMEOUT, address, requestKind));
			++attempt;
			continue;
		}
		if (received == MBUS_RECV_RESULT_INVALID)
		{
			log(Message2(LOG_INVALID_FRAME, address, requestKind));
			mbus_purge_frames(handle);
			++attempt;
			continue;
		}
		if (received != MBUS_RECV_RESULT_OK)
		{
			log(Message2(ERR_RECEIVE, address, requestKind));
			result = -ERR_RECEIVE;
			break;
		}

		answered = true;
		mbus_purge_frames(handle);
		mbus_frame_data data;
		std::memset(&data, 0, sizeof(data));
		if (mbus_frame_data_parse(pReply, &data) == -1)
		{
			log(Message2(ERR_PARSE, address, requestKind));
			result = -ERR_PARSE;
			break;
		}
		const bool more = data.type == MBUS_DATA_TYPE_VARIABLE && data.data_var.more_records_follow;
		const std::string other = otherMeter(*pReply, data, address, secondaryAddress);
		if (data.type == MBUS_DATA_TYPE_VARIABLE && data.data_var.record != nullptr)
			mbus_data_record_free(data.data_var.record);
		if (!other.empty())
		{
			// Another meter's telegram (two meters at one address, or a meter that took the selection
			// of another): the request is repeated, as after a garbled answer.
			log(Message2(LOG_OTHER_METER, address, requestKind, other));
			++attempt;
			continue;
		}
		++count;
		if (!more || maxFrames < 1 || count >= maxFrames)
		{
			result = 0;
			break;
		}
		pReply->next = mbus_frame_new(MBUS_FRAME_TYPE_ANY);
		if (pReply->next == nullptr)
		{
			// The telegrams read so far stay with the caller.
			log(Message2(ERR_NO_NEXT_FRAME, address, requestKind));
			result = -ERR_NO_NEXT_FRAME;
			break;
		}
		pReply = pReply->next;
		pRequest->control ^= CONTROL_FCB;
		attempt = 0;
	}
	mbus_frame_free(pRequest);
	// A meter goes on with its telegrams when the frame-count bit of a request differs from the last
	// one it answered, and repeats its last telegram when not. The next read starts with the bit set
	// again, so the meter's link is reset (at 253 this also deselects it) to make that read start at
	// the first telegram whatever number of telegrams this one took.
	if (answered)
		mbus_send_ping_frame(handle, address, 1);
	return result;
}

TulMBus::TulMBus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers)
	: TulBusManagerAutoConfig(idDvBus, idDvBusTopology, queue, subscribers)
	, mbusHandle(nullptr)
	, retryLimit(2)
	, recordCache(64)
{
	setScanner(new KemScannerMBus(static_cast<int>(idDvBus), queue, &mbusHandle));
}

TulMBus::~TulMBus()
{
	// The scanner reaches the line through this object's handle: its pass ends before the line goes.
	if (_pScanner != nullptr)
		_pScanner->cancelCmd(true);
	// After the wait the line is closed in any case.
	_busAccessSemaphore.tryWait(SEMAPHORE_WAIT_MS);
	closeMBus(true);
	_busAccessSemaphore.set();
	recordCache.clear();
}

void TulMBus::initBus()
{
	if (_idDvBusTopology == TOPOLOGY_NONE)
		return;
	if (_idDvBusTopology != TOPOLOGY_SERIAL)
		throw Poco::InvalidArgumentException(Message2(0xFFFFFFFFu, _idDvBusTopology).exMsg(), ERR_TOPOLOGY);

	BusAccess bus(_busAccessSemaphore);
	const DataDevPort settings(_idDvBus);
	if (mbusHandle == nullptr)
	{
		mbusHandle = mbus_context_serial(settings.port.c_str());
		if (mbusHandle == nullptr)
		{
			logFailure(Message2(LOG_CONTEXT, settings.port, std::string(mbus_error_str())));
			return;
		}
	}
	if (mbus_connect(mbusHandle) == -1)
	{
		logFailure(Message2(LOG_CONNECT, settings.port, std::string(mbus_error_str())));
		closeMBus(false);
		return;
	}
	if (mbus_serial_set_baudrate(mbusHandle, settings.baudRate) == -1)
	{
		logFailure(Message2(LOG_BAUD_RATE, settings.port, settings.baudRate));
		closeMBus(true);
		return;
	}
	if (!mbusHandle->even_parity)
		logFailure(Message2(LOG_NO_PARITY, settings.port, settings.baudRate));
	// Every meter's link is reset, so that the first read of each starts at its first telegram.
	initSlaves();
}

DataPortInfo* TulMBus::getNewPortInfo()
{
	return new DataPortInfoMBus;
}

unsigned int TulMBus::getIdDvXProperty() const
{
	return 53;
}

bool TulMBus::bytesReorderedIfNeeded() const
{
	return true;
}

bool TulMBus::initSlaves(int address)
{
	if (mbus_send_ping_frame(mbusHandle, address, 1) == -1)
		return false;
	return mbus_send_ping_frame(mbusHandle, address, 1) != -1;
}

bool TulMBus::initSlaves()
{
	return initSlaves(ADDRESS_SELECTED) && initSlaves(ADDRESS_BROADCAST);
}

void TulMBus::closeMBus(bool disconnect)
{
	if (mbusHandle == nullptr)
		return;
	if (disconnect)
		mbus_disconnect(mbusHandle);
	mbus_context_free(mbusHandle);
	mbusHandle = nullptr;
}

const TulMBus::MbusRecords* TulMBus::cachedRecords(unsigned int idDvPortParent) const
{
	const auto it = recordCache.find(idDvPortParent);
	return it == recordCache.end() ? nullptr : &it->second;
}

bool TulMBus::serves(const MbusRecords& entry)
{
	return entry.readStart.elapsed() <= std::max<Poco::Clock::ClockDiff>(2 * entry.readDuration, MIN_CACHE_TIME_US);
}

int TulMBus::serveRecord(const DataPortInfoMBus& info, const std::vector<std::string>& records, OctetBuffer& buffer) const
{
	if (static_cast<unsigned int>(info.id_remote) < records.size())
	{
		return MBusXml::encodeRecord(records[static_cast<std::size_t>(info.id_remote)],
			static_cast<DataPortValue::ValueType>(info.id_datatype), info.scale_offset, info.scale_scale, buffer);
	}
	logTransferFailure(Message2(LOG_RECORD_INDEX, info.id_remote, static_cast<unsigned int>(records.size()), info.primaryAddress(), info.property_id));
	return -1;
}

int TulMBus::serveFromCache(const DataPortInfoMBus& info, const MbusRecords& entry, OctetBuffer& buffer) const
{
	if (entry.failure != 0)
	{
		setCode(buffer, entry.failureCode);
		return entry.failure;
	}
	const int result = serveRecord(info, entry.records, buffer);
	if (result == -1)
		setCode(buffer, -LOG_RECORD_INDEX);
	return result;
}

int TulMBus::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int retry)
{
	const DataPortInfoMBus& info = mbusInfo(pInfo);
	const auto cached = recordCache.find(info.id_dv_port_parent);
	if (cached != recordCache.end() && serves(cached->second))
		return serveFromCache(info, cached->second, buffer);

	const Poco::Clock started;
	int result = 0;
	for (int attempt = retry;; ++attempt)
	{
		if (mbusHandle == nullptr && _idDvBusTopology == TOPOLOGY_SERIAL)
		{
			// A line that could not be opened (or was lost) is tried again at each read, which initBus
			// logs; a read without a line is a failed read of the port, not a fault of the bus thread.
			// A later attempt of the read follows a set-up that just failed: the line is not tried twice.
			if (attempt == 0)
				initBus();
			if (mbusHandle == nullptr)
			{
				setCode(buffer, -static_cast<int>(ERR_NO_HANDLE));
				return VR_COMMUNICATION_FAILURE;
			}
		}

		Poco::Stopwatch stopwatch;
		stopwatch.start();
		const int maxFrames = info.buffer_size > 0 ? info.buffer_size : DEFAULT_MAX_TELEGRAMS;
		mbus_frame reply;
		std::memset(&reply, 0, sizeof(reply));

		BusAccess bus(_busAccessSemaphore);
		try
		{
			result = mbus_read_telegrams(mbusHandle, info.primaryAddress(), info.secondaryAddress, info.property_id & 0xFF, &reply,
				maxFrames, [this](const Message2& message) { return logFailure(message); });
		}
		catch (...)
		{
			freeFollowUps(reply);
			throw;
		}

		if (result == 0)
		{
			bus.release();
			int processed = 0;
			try
			{
				processed = processTelegrams(&reply, stopwatch, info, buffer);
			}
			catch (...)
			{
				bus.take();
				freeFollowUps(reply);
				throw;
			}
			bus.take();
			freeFollowUps(reply);
			bus.release();
			if (processed < 0)
				setCode(buffer, processed);
			return processed;
		}

		freeFollowUps(reply);
		if (attempt >= retryLimit)
			break;
		// The console follows the log: a port that keeps failing prints its retries when its failures are logged.
		if (attempt == retryLimit - 1)
		{
			if (_failureLogged)
				printRetry(" M-Bus restarting and retrying communication failed at device-address ", info, result);
			closeMBus(true);
			bus.release();
			initBus();
		}
		else if (_failureLogged)
		{
			printRetry(" M-Bus retrying communication failed at device-address ", info, result);
		}
	}
	setCode(buffer, result);
	// A meter that does not answer, or a line that takes no frame or gives none, is a failure of the
	// communication; the other results are faults of the read itself.
	const int failure = result == 1 || result == -ERR_SEND || result == -ERR_RECEIVE ? static_cast<int>(VR_COMMUNICATION_FAILURE) : result;
	MbusRecords& entry = recordCache[info.id_dv_port_parent];
	entry.records.clear();
	entry.failure = failure;
	entry.failureCode = result;
	entry.readDuration = started.elapsed();
	entry.readStart = started;
	return failure;
}

bool TulMBus::logFailure(const Message2& message)
{
	_failureLogged = logTransferFailure(message);
	return _failureLogged;
}

int TulMBus::readType(const DataPortInfo& info) const
{
	if (info.id_datatype == DataPortValue::VT_REAL)
		return DataPortValue::VT_RAW_FLOAT;
	if (info.id_datatype == DataPortValue::VT_DOUBLE)
		return DataPortValue::VT_RAW_DOUBLE;
	return info.id_datatype;
}

int TulMBus::writeRegister(const DataPortInfo*, const OctetBuffer&, int)
{
	return WRITE_NOT_SUPPORTED;
}

int TulMBus::processTelegrams(mbus_frame* pFrame, Poco::Stopwatch& stopwatch, const DataPortInfoMBus& info, OctetBuffer& buffer)
{
	std::vector<std::string> values;
	char* pXml = mbus_frame_xml(pFrame);
	if (pXml == nullptr)
	{
		std::cout << LogHelper::timeStamp(false) << " Failed to generate XML representation of MBUS frames: " << mbus_error_str() << std::endl;
		setCode(buffer, ERR_NO_XML);
		return ERR_NO_XML;
	}
	try
	{
		MBusXml::recordValues(pXml, values);
	}
	catch (...)
	{
		std::free(pXml);
		throw;
	}
	std::free(pXml);
	int result = serveRecord(info, values, buffer);
	if (result == -1)
		result = ERR_NO_RECORD;

	stopwatch.stop();
	MbusRecords& entry = recordCache[info.id_dv_port_parent];
	entry.records.swap(values);
	entry.failure = 0;
	entry.failureCode = 0;
	entry.readDuration = stopwatch.elapsed();
	entry.readStart.update();
	entry.readStart -= entry.readDuration;
	return result;
}

} } } } // namespace ZT::Peripherals::Bus::MBus
