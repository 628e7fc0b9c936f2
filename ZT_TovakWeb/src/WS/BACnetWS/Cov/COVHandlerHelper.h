//
// COVHandlerHelper.h
//
// The .subs service node: COV subscriptions of REST clients and the delivery of their notifications.
//
#ifndef ZT_TovakWeb_COVHandlerHelper_INCLUDED
#define ZT_TovakWeb_COVHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_BACnetServer/Client/DataResponse.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Clock.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Options;

class COVHandlerHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Creates, renews, cancels and lists the COV subscriptions of REST clients (POST, PUT, DELETE
	/// and GET of /bacnetws/.subs) and turns each notification the BACnet client delivers for one of
	/// them into the callback document, which goes to the subscription's HTTP(S) callback or to the
	/// WebSocket registered for it.
	///
	/// A subscription belongs to the client that created it (its token's subject, or its address
	/// when no token issuer is enabled): only that client renews, cancels, reads or opens a
	/// WebSocket for it. Callbacks are http or https URLs whose host the callback rule of
	/// tk_cov_setting admits; the table also bounds the number of running subscriptions of each
	/// client and their lifetime,
	/// and how long a run-out subscription stays listed before it is dropped.
	///
	/// Notifications are delivered by COVDelivery on threads of its own, so that the web server's
	/// thread never waits for a callback.
{
public:
	struct SubscribtionPath
		/// One subscribed path.
	{
		std::string path;
			/// The path text exactly as in the body.
		std::string scope;
			/// ".local" for the ".blt" and ".bltd" forms, else the path's second segment.
		std::uint32_t deviceInstance = 0;
		std::uint32_t objectType = 0;
		std::uint32_t objectInstance = 0;
		std::uint32_t propertyId = 4194303;
			/// 4194303 when the path names no property.
		float increment = 0;
			/// The change of a numeric value that is worth a document; 0 for every change.
		bool faulty = false;
			/// The last SubscribeCOV of the path failed and the subscriber was sent its fault.
		bool propertyRefused = false;
			/// The device did not take the path's subscription to its property with the increment: the path is
			/// subscribed as its object, and the increment holds here alone.
		bool delivered = false;
			/// A document of the path went to the subscriber since it was subscribed (or last faulty); the
			/// values it carried follow.
		std::string deliveredValue;
			/// The text of the watched property's value.
		double deliveredNumber = 0;
		bool deliveredNumeric = false;
		std::string deliveredOthers;
			/// The other properties of the document with their texts (the status flags).
	};

	struct Subscribtion
		/// One subscription.
	{
		std::uint32_t id = 0;
			/// Subscriber process identifier and the identifier in the URL; 0 until assigned.
		std::string label;
		std::string callback;
		std::uint32_t lifetime = 0;
			/// Seconds, from timestamp.
		Poco::Clock timestamp;
			/// Creation or last renewal, on the monotonic clock: a wall clock set back or forward
			/// neither lengthens nor ends a lifetime.
		std::vector<SubscribtionPath> covs;
		std::string owner;
			/// Who created it (see ownerOf()).
		std::string client;
			/// The address the creating request came from. Every token of the own issuer has the same
			/// subject, so the cap counts per owner and address: one client at its cap leaves the
			/// others theirs.
		Poco::Clock subscribed;
			/// When the SubscribeCOV requests of the paths were last sent.
		std::uint32_t deviceLifetime = 0;
			/// The lifetime in seconds that they were sent with.
	};

	struct Settings
		/// The row of tk_cov_setting.
	{
		std::string callbackHosts;
			/// Hosts a callback may name besides the creating client's own address and loopback:
			/// a comma-separated list of host names or addresses, "*" at the start of a piece
			/// matching any prefix ("*.example.org"), "*" alone any host.
		std::uint32_t maxSubscriptions = 64;
			/// Most subscriptions one owner may have running from one address (run-out ones not counted).
		std::uint32_t maxLifetime = 86400;
			/// Longest lifetime in seconds; 0 in a body (no end) is refused.
		std::uint32_t expiredKeep = 3600;
			/// Seconds a run-out subscription stays listed (and renewable) before it is dropped.
	};

	COVHandlerHelper();
	~COVHandlerHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// BaseHandlerHelper::pQueueBACnetClient.
	Poco::NotificationQueue* getQueueResponse() const override;
		/// BaseHandlerHelper::pQueueResponse: acknowledgements and notifications reach the web
		/// server's thread.

	static bool isRequestForSubscription(const Poco::Net::HTTPServerRequest& request);
		/// alt "json" and a path beginning "bacnetws/.subs".
	static bool isRequestForReSubscription(const std::string& path, const std::string& query);
		/// alt "plain" and at least three segments beginning "bacnetws/.subs".

	void createCOVSubscription(std::string body, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response);
		/// POST: stores the subscription, answers 200 with its Location (in the scheme the request
		/// came in on) and sends one SubscribeCOV per path; 400 with an empty body for a body that
		/// does not parse, a callback the rule refuses, a lifetime out of range or a full table.
	bool parseFromJSON(const std::string& body, Subscribtion& subscription);
		/// Fills label, callback, lifetime, covs and timestamp; false for a body that breaks the
		/// rules.
	void subscribeToAsyncCOV(Subscribtion subscription,
		ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters parameters);
		/// Stores the subscription and sends its requests.
	void resubscribeCOVSubscription(const std::string& path, std::string body, const std::string& owner,
		Poco::Net::HTTPServerResponse& response);
		/// PUT: a new lifetime for the subscription of segment 2; 204, or error 6 "Could not find
		/// subscribtion" (also for another owner's), or error 12.
	void resubscribeToAsyncCOV(Subscribtion subscription,
		ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters parameters);
		/// Sends the requests of every path again (renewal or, with the cancellation flag, cancellation).
	static void deleteCOVSubscription(std::uint32_t id, const std::string& owner);
		/// Cancels and removes the subscription when owner owns it; anything else changes nothing.

	static void renewDue();
		/// Sends the SubscribeCOV requests again of every running subscription that has had half of its
		/// device lifetime since they were last sent. A device holds a subscription for at most
		/// DEVICE_LIFETIME_SECONDS (less when the subscription ends earlier), so one that restarted and
		/// forgot its subscribers gets them back within half of that. The web server's thread calls it at least
		/// once a second; it looks at the subscriptions at most once a second.

	static void subscribeAnswered(std::uint32_t requestId, const ZT::BACnet::DataError* error);
		/// The answer to a SubscribeCOV request of a path: the acknowledgement (error null) or the failure.
		/// A failed subscription to a property with its increment is made again as one to the object (a device
		/// need not offer the property's); the first failure after a working subscription sends the subscriber a
		/// fault document for the path ("$error" 24, the failure in "$errorText"); answers to other requests are
		/// ignored.

	static std::string faultToJSON(std::uint32_t id, const SubscribtionPath& path, const std::string& failure);
		/// The fault document of a path whose device did not take the subscription.

	static const std::uint32_t DEVICE_LIFETIME_SECONDS = 120;

	static bool markupSubscribtion(const std::vector<std::string>& segments, const Options& options,
		const std::string& owner, Poco::Net::HTTPServerResponse& response);
		/// GET /bacnetws/.subs/<id>: true when the owner's subscription was sent.
	static bool markupSubscribtions(const Options& options, const std::string& owner,
		Poco::Net::HTTPServerResponse& response);
		/// GET /bacnetws/.subs: the owner's subscriptions.

	static void sendCOV(ZT::BACnet::Client::DataResponseCOV cov);
		/// Builds the callback document of a notification and hands it to the delivery; never throws.
	static std::string covToJSON(const ZT::BACnet::Client::DataResponseCOV& cov);
		/// The callback document; empty when it cannot be built. A bit string shows the names of its set
		/// bits, as a read of the property does.
	static bool isNews(std::vector<SubscribtionPath>& paths, const ZT::BACnet::Client::DataResponseCOV& cov);
		/// Whether a notification is worth a document to the subscriber of these paths: the first one of a path,
		/// one whose other values (the status flags) changed, or one whose watched value changed, a numeric one
		/// by at least the path's increment since the last document. A device answers every renewal with its
		/// values, which are no news then. The paths of the notification's object remember what it carried when
		/// it is.

	static std::string ownerOf(const Poco::Net::HTTPServerRequest& request);
		/// The subject of the request's bearer token; without one "address:" and the client's IP
		/// address (only loopback clients write without a token).
	static std::string clientOf(const Poco::Net::HTTPServerRequest& request);
		/// The one client behind the request: its bearer token's own id ("jti") where the token has
		/// one, else ownerOf(). A client that takes a new token is another client.
	static bool isCallbackAllowed(const std::string& callback, const std::string& clientAddress,
		const std::string& callbackHosts);
		/// An http or https URL of visible ASCII with a host, whose host is clientAddress, a loopback name or address,
		/// or one that callbackHosts admits; or a WebSocket proxy callback.
	static bool isProxyCallback(const std::string& callback);
		/// The callback's last path segment is "cov-http-to-ws-proxy".
	static Settings readSettings();
		/// The settings row; the defaults when it cannot be read.
	static bool isOwnedBy(std::uint32_t id, const std::string& owner);
		/// A subscription id exists and owner owns it.

	static std::unordered_map<std::uint32_t, Subscribtion> runningSubscribtions;
	static std::mutex _mutexSubscribtions;

	static const unsigned int LOG_DEF_REQUEST_FAILED;
		/// 3041: a failed COV delivery (text, source, line).

private:
	void sendRequests(const Subscribtion& subscription,
		ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters parameters, const char* failure,
		std::size_t onlyPath = ALL_PATHS);
		/// One asynchronous SubscribeCOV per path (or of the one path at that index): with the path's increment a
		/// subscription to its property that carries it, unless the device refused that; a failure prints failure
		/// and the exception's text.
	static const std::size_t ALL_PATHS = static_cast<std::size_t>(-1);
	static void purgeExpiredLocked(std::uint32_t expiredKeep);
	static void sendTo(const std::string& callback, std::uint32_t id, const std::string& document);
		/// Hands a document to the delivery of the callback (a WebSocket proxy or an HTTP callback).
	static std::uint32_t deviceLifetime(std::uint32_t secondsLeft);
		/// The lifetime a device is asked to keep a subscription with that many seconds left.

	struct PendingSubscribe
	{
		std::uint32_t id;
		std::size_t path;
		bool property;
			///< A subscription to the path's property, with its increment.
	};
	static std::unordered_map<std::uint32_t, PendingSubscribe> _pendingSubscribes;
		/// Request id of each SubscribeCOV in flight: the subscription and the index of its path.
	static std::uint64_t runningOfClientLocked(const std::string& owner, const std::string& client,
		const Poco::Clock& now);
		/// The subscriptions of one owner at one client address that have not run out (what the cap counts).
	static void markupOne(const Subscribtion& subscription, bool json, bool withName, int depth, std::string& out);
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_COVHandlerHelper_INCLUDED
