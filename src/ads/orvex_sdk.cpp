/*
 * Runs the game's ad mediation: it finds the one living instance, sets up the networks its
 * rotations name, and shows a source when the game asks. The static Ask functions go through of(),
 * which adopts an instance if none is known and makes sure initialize() has run. That reads the ad
 * settings first, then creates the cross-promotion and starts the first loads. ShowSequence picks
 * the source whose turn it is, showAdNetwork hands it to its network, and ShowFailover steps in
 * when that returns false.
 */
#include "ads/orvex_sdk.hpp"

#include <ctime>
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/adnet/ad_settings.hpp"
#include "platform/adnet/app_lovin.hpp"
#include "platform/adnet/corra_ads.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"

using nlohmann::json;

namespace {

// The instance the static functions work on. on_create or of() sets it, whichever comes first, and
// on_destroy clears it.
gw::Ref<OrvexSdk> g_instance;

// The names of the enumerations the ad settings and scene files write, value 0 first.
const std::vector<std::string> kStoreNames = {"Google", "Amazon"};
// A name's index is cast straight to the enumeration, so the order has to match BannerSize:
// "SmartBanner" sits at index 4.
const std::vector<std::string> kBannerSizeNames = {"Banner", "MediumRectangle", "IABBanner", "Leaderboard",
                                                   "SmartBanner"};
const std::vector<std::string> kAdPositionNames = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                   "BottomLeft", "BottomRight", "Center"};
const std::vector<std::string> kStartAppTypeNames = {"Automatic", "Standard", "ThreeD"};
const std::vector<std::string> kStartAppPositionNames = {"Bottom", "Top"};

// An enumeration in the ad settings: its name, or its number (kept even outside the list).
template <class E>
void take_enum(const json& j, const char* key, const std::vector<std::string>& names, E& into) {
  auto it = j.find(key);
  // A missing key keeps the value the field already has, without a log line.
  if (it == j.end()) return;
  if (it->is_number_integer()) {
    into = static_cast<E>(it->get<int>());
    return;
  }
  if (it->is_string()) {
    // The index found is the value: "Leaderboard" is at index 3 and becomes
    // BannerSize::Leaderboard. An unknown name falls through to the log line and changes nothing.
    const auto name = std::find(names.begin(), names.end(), it->get<std::string>());
    if (name != names.end()) {
      into = static_cast<E>(name - names.begin());
      return;
    }
  }
  gw::log::write(std::string("ad settings: ") + key + " " + it->dump() + " is not one of its names or a number");
}

void take(const json& j, const char* key, std::string& into) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
}

// In the order of AdNetwork, because network_from casts the index: "APPLOVIN" is at 4. A new
// source has to be added at the same place in both.
constexpr std::initializer_list<const char*> kNetworkNames = {
    "EMPTY", "ADMOBINTERSTITIAL", "ORVEXINTERSTITIAL", "ADMOBREWARDEDVIDEO", "APPLOVIN", "CORRAADS"};

// One source of a rotation; false (with a log line) for a name that is no source.
bool network_from(const json& j, AdNetwork& into) {
  // Any integer is taken as it is; 9 becomes a source that shows nothing and counts as shown.
  if (j.is_number_integer()) {
    into = static_cast<AdNetwork>(j.get<int>());
    return true;
  }
  if (j.is_string()) {
    int i = 0;
    for (const char* n : kNetworkNames) {
      if (j.get<std::string>() == n) {
        into = static_cast<AdNetwork>(i);
        return true;
      }
      ++i;
    }
  }
  // Reached by unknown names and by other JSON types. The target is left alone, so a failOver that
  // cannot be read stays EMPTY.
  gw::log::write("ad settings: " + j.dump() + " is not an ad source");
  return false;
}

gw::adnet::AdSize network_size(BannerSize s) {
  switch (s) {
    case BannerSize::Banner: return gw::adnet::AdSize::Banner();
    case BannerSize::MediumRectangle: return gw::adnet::AdSize::MediumRectangle();
    case BannerSize::IABBanner: return gw::adnet::AdSize::IABBanner();
    case BannerSize::Leaderboard: return gw::adnet::AdSize::Leaderboard();
    case BannerSize::SmartBanner: return gw::adnet::AdSize::SmartBanner();
  }
  // For values outside the list; initializeAdmobBanner sorts those out with is_banner_size before
  // it calls this.
  return gw::adnet::AdSize::SmartBanner();
}

// A range test, which relies on the sizes being numbered without gaps: 0 to 4 pass, -1 and 5 do
// not.
bool is_banner_size(BannerSize s) {
  const auto v = static_cast<std::int32_t>(s);
  return v >= static_cast<std::int32_t>(BannerSize::Banner) && v <= static_cast<std::int32_t>(BannerSize::SmartBanner);
}

// The first component of `o` or its children (any activity) that can show the cross-promotion.
gw::Component* promo_shower(const gw::SceneObject& o) {
  // Looks for the method by its text name, so this code needs no knowledge of the component's
  // type. An object's own components are tried before its children, depth first.
  for (const auto& c : o.components())
    if (!c->destroyed() && c->type().method("showVelkaAds")) return c.get();
  for (const auto& child : o.children())
    if (gw::Component* c = promo_shower(*child)) return c;
  return nullptr;
}

int local_year() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900, so 100 stands for the year 2000.
  return tm.tm_year + 1900;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The instance

OrvexSdk* OrvexSdk::of(gw::Engine& engine) {
  // Serves a request that comes before the component's on_create has run: the instance found in
  // the scene is adopted and kept across loads. While the reference holds, later calls skip the
  // search.
  if (!g_instance) {
    if (OrvexSdk* found = engine.find_component<OrvexSdk>()) {
      g_instance = gw::Ref<OrvexSdk>(found);
      engine.keep_across_loads(found->object());
    }
  }
  // Goes through Instance() so that an instance adopted just now is also set up; null when the
  // scene has none.
  return Instance();
}

OrvexSdk* OrvexSdk::Instance() {
  OrvexSdk* s = g_instance.get();
  // Cheap to repeat: initialize() returns at once when set-up is done.
  if (s) s->initialize();
  return s;
}

void OrvexSdk::on_create() {
  gw::App::keep_screen_awake();
  const gw::AppIdentity& app = gw::App::identity();
  // Filled in before the instance is looked at, so it also happens when of() adopted this one
  // earlier. RateUs builds its address from bundleIdentifier.
  bundleIdentifier = app.app_id;
  BundleID = app.app_id;
  ProductName = app.product_name;
  if (!g_instance) {
    // Registered before set-up starts, so code that asks for the instance during set-up finds this
    // one.
    g_instance = gw::Ref<OrvexSdk>(this);
    initialize();
    engine().keep_across_loads(object());
  } else if (g_instance.get() != this) {
    engine().destroy(object());  // a copy in a later scene
  }
}

void OrvexSdk::on_destroy() {
  // A discarded copy passes through here as well and must not clear the reference to the instance
  // that stays.
  if (g_instance.get() == this) g_instance.reset();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void OrvexSdk::apply_settings(const json& settings) {
  // Without a usable "mediation" section the lookups below find nothing, and the fields keep their
  // present values.
  const json m =
      settings.contains("mediation") && settings["mediation"].is_object() ? settings["mediation"] : json::object();
  take_enum(m, "StoreName", kStoreNames, StoreName);
  take_enum(m, "androidStore", kStoreNames, androidStore);
  take_enum(m, "admobBannerSize", kBannerSizeNames, admobBannerSize);
  take_enum(m, "admobBannerPosition", kAdPositionNames, admobBannerPosition);
  take_enum(m, "StartAppBannerType", kStartAppTypeNames, StartAppBannerType);
  take_enum(m, "StartAppBannerPosition", kStartAppPositionNames, StartAppBannerPosition);
  take(m, "gpMoreFunURL", gpMoreFunURL);
  take(m, "gpAdmobBannerID", gpAdmobBannerID);
  take(m, "gpAdmobInterstitialID", gpAdmobInterstitialID);
  take(m, "gpAdmobRewardedID", gpAdmobRewardedID);
  take(m, "gpCorraAdsID", gpCorraAdsID);
  take(m, "gpStartAppApplicationID", gpStartAppApplicationID);
  take(m, "gpApplovinSdkKey", gpApplovinSdkKey);
  take(m, "googlePlayHost", googlePlayHost);
  take(m, "amazonStoreHost", amazonStoreHost);
  if (auto it = m.find("adSequences"); it != m.end() && it->is_array()) {
    // A list in the settings replaces the rotations as a whole; without one the existing rotations
    // stay.
    adSequences.clear();
    for (const json& r : *it) {
      AdSequence seq;
      // A source that cannot be read is left out and the rest close up: a list of "APPLOVIN", an
      // unknown name and "EMPTY" gives two sources.
      if (auto list = r.find("adSequence"); list != r.end() && list->is_array())
        for (const json& e : *list)
          if (AdNetwork n{}; network_from(e, n)) seq.adSequence.push_back(n);
      if (auto f = r.find("failOver"); f != r.end()) network_from(*f, seq.failOver);
      if (auto skip = r.find("skipFirst"); skip != r.end() && skip->is_boolean()) seq.skipFirst = skip->get<bool>();
      // Added even when it has no sources, because rotations are asked for by position and
      // dropping one would shift the ids behind it. ShowSequence returns early for an empty one.
      adSequences.push_back(std::move(seq));
    }
  }
  if (auto it = settings.find("admob"); it != settings.end()) adMob->configure(*it);
}

void OrvexSdk::initialize() {
  // The second flag stops re-entry: Instance() calls this method, so asking for the instance
  // during set-up would otherwise start it all over again.
  if (initialized || initializing_) return;
  initializing_ = true;
  // Has to come first, since the copies below, the cross-promotion and the network requests all
  // work with values it may change.
  apply_settings(gw::adnet::AdSettings::read());
  store = "google";
  // From here on the requests read these copies, so changing a gp field after set-up does not
  // reach the networks.
  moreFunURL = gpMoreFunURL;
  admobBannerID = gpAdmobBannerID;
  admobInterstitialID = gpAdmobInterstitialID;
  admobRewardedID = gpAdmobRewardedID;
  corraAdsID = gpCorraAdsID;
  applovinSdkKey = gpApplovinSdkKey;
  create_cross_promo();
  initializeAdmobBanner();
  // Only networks that a rotation or its failover names are started. The AdMob flags make repeats
  // harmless: two rotations naming ADMOBINTERSTITIAL cause one first request.
  for (const AdSequence& seq : adSequences) {
    for (AdNetwork n : seq.adSequence) initAdNetwork(n);
    initAdNetwork(seq.failOver);
  }
  initialized = true;
  initializing_ = false;
}

void OrvexSdk::create_cross_promo() {
  // crossPromo then stays unset, and a turn of ORVEXINTERSTITIAL shows nothing yet counts as
  // shown.
  if (CrossPromo.empty()) {
    gw::log::write("OrvexSdk: no cross-promotion prefab is set");
    return;
  }
  gw::Engine& engine = this->engine();
  std::shared_ptr<gw::SceneObject> tree = gw::SceneFile::instantiate_prefab(CrossPromo, engine.assets_dir());
  if (!tree) return;  // the loader has said why
  tree->transform().set_local_position(glm::vec3(0));
  tree->transform().set_local_euler(glm::vec3(0));
  // The reference is taken before the pointer is moved away on the next line; after that, tree no
  // longer leads to the object.
  gw::SceneObject& made = *tree;
  engine.add_root(std::move(tree));
  made.set_parent(&object(), true);  // so it survives scene loads with the mediation
  // promo_shower may return null, which leaves the reference empty; the calls to showVelkaAds test
  // for that.
  crossPromo = gw::Ref<gw::Component>(promo_shower(made));
  if (!crossPromo)
    gw::log::write("OrvexSdk: the prefab \"" + CrossPromo + "\" has no component that offers showVelkaAds");
}

void OrvexSdk::initAdNetwork(AdNetwork adNetwork) {
  switch (adNetwork) {
    case AdNetwork::ADMOBINTERSTITIAL: initializeAdmobInterstitial(); break;
    case AdNetwork::ADMOBREWARDEDVIDEO: initializeAdmobRewardedVideo(); break;
    case AdNetwork::APPLOVIN: initializeApplovin(); break;
    case AdNetwork::CORRAADS: initializeCorraAds(); break;
    default: break;  // EMPTY, ORVEXINTERSTITIAL and values outside the list need nothing
  }
}

void OrvexSdk::initializeAdmobBanner() {
  if (initAdmobBanner) return;
  if (is_banner_size(admobBannerSize))
    adMob->RequestBanner(admobBannerID, network_size(admobBannerSize), admobBannerPosition);
  initAdmobBanner = true;  // a size outside the list requests nothing, and is not tried again
}

void OrvexSdk::initializeAdmobInterstitial() {
  // Guards the first request only. ShowAdmobInterstitial asks adMob directly for the loads that
  // follow.
  if (initAdmobInterstitial) return;
  adMob->RequestInterstitial(admobInterstitialID);
  initAdmobInterstitial = true;
}

void OrvexSdk::initializeAdmobRewardedVideo() {
  // A further request would subscribe the video's handlers once more, so set-up makes one, however
  // many rotations name the video.
  if (initAdmobRewarded) return;
  adMob->RequestRewardBasedVideo(admobRewardedID);
  initAdmobRewarded = true;
}

void OrvexSdk::initializeCorraAds() {
  // Relies on the network's own state instead of a flag here, so a repeated call does not
  // initialise it twice.
  if (gw::adnet::CorraAds::IsSupported() && !gw::adnet::CorraAds::IsInitialized())
    gw::adnet::CorraAds::Initialize(corraAdsID);
}

void OrvexSdk::initializeApplovin() {
  // The key goes in before the start, which needs it.
  gw::adnet::AppLovin::SetSdkKey(applovinSdkKey);
  gw::adnet::AppLovin::InitializeSdk();
}

// ---------------------------------------------------------------------------------------------
// Rotations

void OrvexSdk::ShowSequence(int sequenceId) {
  // The size is made signed before 1 is taken off: with no rotations the limit is -1 and id 0 is
  // refused, where an unsigned size would wrap to a huge number. Two rotations accept ids 0 and 1.
  if (sequenceId < 0 || sequenceId > static_cast<int>(adSequences.size()) - 1) return;
  AdSequence& seq = adSequences[static_cast<std::size_t>(sequenceId)];
  if (seq.adSequence.empty()) return;
  // Read before the position moves on. The index is valid because the list is not empty and
  // Count(int) wraps it.
  const AdNetwork net = seq.adSequence[static_cast<std::size_t>(seq.Count())];
  // IsFirst() clears its flag when read, and it is read only if skipFirst is set. With sources A
  // and B, the first request shows nothing, the second asks A, the third B and the fourth A again.
  if (seq.skipFirst && seq.IsFirst()) return;  // the position stays where it was
  // Moves on before the outcome is known, so a source that fails is not asked again until its next
  // turn. With three sources, position 2 goes to 3, which wraps to 0.
  seq.Count(seq.Count() + 1);
  // This is already the position of the next turn; the name logged after it belongs to the present
  // one.
  gw::log::write(std::to_string(seq.Count()));
  gw::log::write(ad_network_name(net));
  const bool shown = showAdNetwork(net);
  gw::trace::event("ad_shown", {{"rotation", sequenceId}, {"source", ad_network_name(net)}, {"shown", shown}});
  if (!shown) ShowFailover(net, seq.failOver);
}

// True means that no failover is needed, which is not the same as an ad on the screen: EMPTY
// returns true as well.
bool OrvexSdk::showAdNetwork(AdNetwork currNetwork) {
  switch (currNetwork) {
    case AdNetwork::ADMOBINTERSTITIAL: return ShowAdmobInterstitial();
    case AdNetwork::ORVEXINTERSTITIAL:
      if (crossPromo) crossPromo->call("showVelkaAds");
      return true;  // whether or not the cross-promotion had a game ready
    case AdNetwork::ADMOBREWARDEDVIDEO: return ShowAdmobRewardedVideo();
    case AdNetwork::APPLOVIN: return ShowApplovin();
    case AdNetwork::CORRAADS: return ShowCorraAd();
    default: return true;  // EMPTY and values outside the list show nothing
  }
}

void OrvexSdk::ShowFailover(AdNetwork current, AdNetwork failOver) {
  gw::log::write("Failed: " + ad_network_name(current));
  // A source that has just failed is not asked again as its own replacement.
  if (failOver == current) return;
  // Asked twice in a row, and a third time when the second came back empty: a network's show
  // starts its next load, so a second ask succeeds only if that load is already done.
  showAdNetwork(failOver);
  // This second answer is the one logged and traced. With failOver EMPTY both asks show nothing
  // and return true, so the result reads "True" and no third ask follows.
  const bool r = showAdNetwork(failOver);
  gw::log::write(std::string("fail over result ") + (r ? "True" : "False"));
  gw::trace::event("ad_failover",
                   {{"failed", ad_network_name(current)}, {"failOver", ad_network_name(failOver)}, {"result", r}});
  if (!r) showAdNetwork(failOver);
}

// ---------------------------------------------------------------------------------------------
// The sources

bool OrvexSdk::ShowAdmobInterstitial() {
  // Shown before the next request, because that request replaces the held ad and a loaded one
  // would be lost. Requesting whatever the result also gives a failed load another chance.
  const bool shown = adMob->ShowInterstitial();
  adMob->RequestInterstitial(admobInterstitialID);
  return shown;
}

bool OrvexSdk::ShowAdmobRewardedVideo() {
  // The result is taken before the next load is asked for, so it speaks of the video held until
  // now.
  const bool shown = adMob->ShowRewardBasedVideo();
  adMob->RequestRewardBasedVideo(admobRewardedID);
  return shown;
}

bool OrvexSdk::showOrvexInterstitial() {
  if (crossPromo) crossPromo->call("showVelkaAds");
  return true;
}

bool OrvexSdk::ShowCorraAd() {
  bool shown = false;
  // Only readiness is tested; unlike the AdMob sources, no further load is asked for here.
  if (gw::adnet::CorraAds::IsReady(gw::adnet::CorraAds::kVideo)) {
    gw::adnet::CorraAds::Show(gw::adnet::CorraAds::kVideo);
    shown = true;
  }
  gw::log::write("Please use admob mediation");
  return shown;
}

bool OrvexSdk::ShowApplovin() {
  // Asked for before the test and again at the end: the first covers a turn with nothing held, the
  // second prepares the next turn.
  gw::adnet::AppLovin::PreloadInterstitial();
  bool shown = false;
  if (gw::adnet::AppLovin::HasPreloadedInterstitial()) {
    gw::adnet::AppLovin::ShowPreloadedInterstitial();
    shown = true;
  }
  gw::adnet::AppLovin::PreloadInterstitial();
  return shown;
}

bool OrvexSdk::isCorraRewardedAvailable() { return true; }

bool OrvexSdk::ShowCorraRewardedAd() {
  gw::log::write("Please use admob mediation");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Banner, splash, store pages, analytics

void OrvexSdk::ShowBanner() {
  // bannerView stays null when the configured size is outside the list, as no banner was
  // requested; showing then does nothing.
  if (!adMob || !adMob->bannerView) return;
  initializeAdmobBanner();
  adMob->bannerView->Show();
}

void OrvexSdk::HideBanner() {
  if (!adMob || !adMob->bannerView) return;
  adMob->bannerView->Hide();
}

void OrvexSdk::ShowSplashAd() { gw::adnet::StartApp::ShowSplash(); }

void OrvexSdk::MoreFun() {
  // StoreName can hold any number from the settings, and one outside the list opens nothing.
  if (StoreName == AndroidStore::Google || StoreName == AndroidStore::Amazon) gw::App::open_url(moreFunURL);
}

void OrvexSdk::RateUs() {
  // The hosts come from the ad settings or the scene, and the game's page is picked by
  // bundleIdentifier, which on_create sets.
  switch (StoreName) {
    case AndroidStore::Amazon:
      gw::App::open_url("http://" + amazonStoreHost + "/gp/mas/dl/android?p=" + bundleIdentifier);
      break;
    case AndroidStore::Google:
      gw::App::open_url("https://" + googlePlayHost + "/store/apps/details?id=" + bundleIdentifier);
      break;
    default: break;  // a store outside the list has no page
  }
}

void OrvexSdk::LogScreen(const std::string& title) { gw::Analytics::custom_event(title); }

void OrvexSdk::SetGenderAge(gw::Analytics::Gender gender, int age) {
  gw::Analytics::set_user_gender(gender);
  // Plain year minus age: 30 in the year 2000 gives 1970, whether or not this year's birthday has
  // passed.
  const int birth_year = local_year() - age;
  gw::Analytics::set_user_birth_year(birth_year);
  gw::log::write(std::string("Gender set : ") + gw::Analytics::gender_name(gender) +
                 " Birth year: " + std::to_string(birth_year));
}

// ---------------------------------------------------------------------------------------------
// The game flow's entry points

void OrvexSdk::AskBanner(gw::Engine& engine) {
  OrvexSdk* s = of(engine);
  // Traced even when there is no mediation. "served" says that an instance took the request, not
  // that a banner appeared.
  gw::trace::event("ad", {{"ask", "banner"}, {"served", s != nullptr}});
  if (s) s->ShowBanner();
}

void OrvexSdk::AskSequence(gw::Engine& engine, int id) {
  OrvexSdk* s = of(engine);
  // The id is traced unchecked; ShowSequence ignores one that is out of range, and its own
  // "ad_shown" event tells what came of the request.
  gw::trace::event("ad", {{"ask", "sequence"}, {"rotation", id}, {"served", s != nullptr}});
  if (s) s->ShowSequence(id);
}

void OrvexSdk::AskSplashAd(gw::Engine& engine) {
  if (OrvexSdk* s = of(engine)) s->ShowSplashAd();  // asked every UI pass of the menu: not traced
}

void OrvexSdk::AskMoreFun(gw::Engine& engine) {
  OrvexSdk* s = of(engine);
  gw::trace::event("ad", {{"ask", "more_fun"}, {"served", s != nullptr}});
  if (s) s->MoreFun();
}

void OrvexSdk::AskRateUs(gw::Engine& engine) {
  OrvexSdk* s = of(engine);
  gw::trace::event("ad", {{"ask", "rate_us"}, {"served", s != nullptr}});
  if (s) s->RateUs();
}

GW_COMPONENT(OrvexSdk, [](gw::TypeBuilder<OrvexSdk>& t) {
  t.field("ProductName", &OrvexSdk::ProductName).runtime();
  t.field("BundleID", &OrvexSdk::BundleID).runtime();
  // What the scene gives is a default: initialize() lays the ad settings over it, and a key
  // missing there leaves the scene's value in force.
  t.field("StoreName", &OrvexSdk::StoreName, kStoreNames).hint("the ad settings win");
  t.field("admobBannerSize", &OrvexSdk::admobBannerSize, kBannerSizeNames).hint("the ad settings win");
  t.field("admobBannerPosition", &OrvexSdk::admobBannerPosition, kAdPositionNames).hint("the ad settings win");
  t.field("StartAppBannerType", &OrvexSdk::StartAppBannerType, kStartAppTypeNames).hint("the ad settings win");
  t.field("StartAppBannerPosition", &OrvexSdk::StartAppBannerPosition, kStartAppPositionNames)
      .hint("the ad settings win");
  t.field("initialized", &OrvexSdk::initialized).runtime();
  t.field("bundleIdentifier", &OrvexSdk::bundleIdentifier).runtime();
  t.field("androidStore", &OrvexSdk::androidStore, kStoreNames).hint("the ad settings win");
  t.field("gpMoreFunURL", &OrvexSdk::gpMoreFunURL).hint("the ad settings win");
  t.field("gpAdmobBannerID", &OrvexSdk::gpAdmobBannerID).hint("the ad settings win");
  t.field("gpAdmobInterstitialID", &OrvexSdk::gpAdmobInterstitialID).hint("the ad settings win");
  t.field("gpAdmobRewardedID", &OrvexSdk::gpAdmobRewardedID).hint("the ad settings win");
  t.field("gpCorraAdsID", &OrvexSdk::gpCorraAdsID).hint("the ad settings win");
  t.field("gpStartAppApplicationID", &OrvexSdk::gpStartAppApplicationID).hint("the ad settings win");
  t.field("gpApplovinSdkKey", &OrvexSdk::gpApplovinSdkKey).hint("the ad settings win");
  t.field("moreFunURL", &OrvexSdk::moreFunURL).runtime();
  t.field("rateUsURL", &OrvexSdk::rateUsURL).runtime();
  t.field("admobBannerID", &OrvexSdk::admobBannerID).runtime();
  t.field("admobInterstitialID", &OrvexSdk::admobInterstitialID).runtime();
  t.field("admobRewardedID", &OrvexSdk::admobRewardedID).runtime();
  t.field("corraAdsID", &OrvexSdk::corraAdsID).runtime();
  t.field("applovinSdkKey", &OrvexSdk::applovinSdkKey).runtime();
  t.field("initAdmobBanner", &OrvexSdk::initAdmobBanner).runtime();
  t.field("initAdmobInterstitial", &OrvexSdk::initAdmobInterstitial).runtime();
  t.field("initAdmobRewarded", &OrvexSdk::initAdmobRewarded).runtime();
  t.field("store", &OrvexSdk::store).runtime();
  // Not among the keys apply_settings reads, so the ad settings cannot change which prefab
  // create_cross_promo loads.
  t.field("CrossPromo", &OrvexSdk::CrossPromo).hint("prefab name");
  t.field("crossPromo", &OrvexSdk::crossPromo).runtime().optional();
  t.field("googlePlayHost", &OrvexSdk::googlePlayHost).hint("the ad settings win");
  t.field("amazonStoreHost", &OrvexSdk::amazonStoreHost).hint("the ad settings win");
  // Registered under text names, so renaming one here cuts off whatever looks it up by that name.
  t.method("ShowBanner", &OrvexSdk::ShowBanner);
  t.method("HideBanner", &OrvexSdk::HideBanner);
  t.method("ShowSequence", &OrvexSdk::ShowSequence);
  t.method("ShowSplashAd", &OrvexSdk::ShowSplashAd);
  t.method("MoreFun", &OrvexSdk::MoreFun);
  t.method("RateUs", &OrvexSdk::RateUs);
});
