/*
 * Runs keyed collections of the model through one cycle of adding, finding, removing and walking,
 * given as a table of member pointers, and then tests on a supply what that cycle cannot show: the
 * order of a walk, the modifications and reads that sharing a bucket costs, and handlers that
 * change the collection during a call. A cycle leaves its collection empty, which lets several of
 * them share one entity. An effect() call covers the time since the previous one, so expectations
 * cannot be reordered freely.
 */
#include "tests/model/Recorder.h"

namespace test {
namespace {

using Hardware::SensorId;
using ps::FanId;
using testing::ElementsAre;
using Zor::make;

/// The operations of one collection. Their types pick the overloads.
template <class T, class M, class K, class... More>
struct Collection {
  using Map = Zor::HashMap<M, K, M>;

  // The table is filled by position. is and makeNew have the same type, so exchanging them would
  // compile and show up only in the checks.
  Zor::AttributeId id;
  std::string name;
  Map const& (T::*range)() const;
  Ptr<M> (T::*get)(K) const;
  Ptr<M> (T::*is)(K, More...);
  Ptr<M> (T::*makeNew)(K, More...);
  Ptr<M> (T::*del)(K);
  Ptr<M> (T::*delAt)(typename Map::Iterator&);
  void (T::*delAll)();
  void (T::*notify)(K);

  void check(Ptr<T> const& entity) const {
    SCOPED_TRACE(name);
    // Keys come from text, so the same digits serve for numbers and for names.
    auto const key = [](char const* text) { return Zor::strepToValue<K>(text); };
    Probe owner(entity);
    T& t = *entity;
    auto const& map = (t.*range)();
    EXPECT_EQ(t.attributeString(id).view(), name);

    (t.*delAll)();
    EXPECT_EQ((t.*del)(key("1")), nullptr);
    EXPECT_EQ(owner.effect(), nothing);
    EXPECT_EQ((t.*get)(key("1")), nullptr);
    EXPECT_EQ(owner.effect(), oneRead);
    (t.*notify)(key("9"));
    // Notifying needs no member: key 9 is not there, and still the event goes out, without a
    // modification or a read.
    EXPECT_EQ(owner.effect(), (Effect{0, 0, {name + " 9"}}));

    auto const member = (t.*is)(key("1"), More()...);
    EXPECT_EQ(owner.effect(), change(name + " 1"));
    EXPECT_EQ(member->parent(), entity);
    EXPECT_EQ(member->parentAttrId(), id);
    EXPECT_EQ((t.*is)(key("1"), More()...), member);
    EXPECT_EQ(owner.effect(), found);
    EXPECT_EQ((t.*get)(key("1")), member);
    EXPECT_EQ(owner.effect(), oneRead);

    EXPECT_EQ((t.*del)(key("1")), member);
    EXPECT_EQ(owner.effect(), change(name + " 1"));
    EXPECT_EQ(member->parent(), nullptr);
    EXPECT_EQ(member->references(), 1u);

    // Unlike the creation of a single child, this one does store the member, but without counting
    // or telling it. The key is taken all the same.
    auto const quiet = (t.*makeNew)(key("2"), More()...);
    EXPECT_THROW((t.*makeNew)(key("2"), More()...), Zor::NameInUseException);
    EXPECT_EQ(owner.effect(), nothing);
    auto at = map.begin();
    EXPECT_EQ((t.*delAt)(at), quiet);
    // The iterator still holds the removed member. Removing through it again, or past the end,
    // gives null and tells nothing, which leaves one change in all.
    EXPECT_EQ(*at, quiet);
    EXPECT_EQ((t.*delAt)(at), nullptr);
    EXPECT_EQ((t.*delAt)(++at), nullptr);
    EXPECT_EQ(owner.effect(), change(name + " 2"));

    for (auto const* text : {"1", "2", "3"}) (t.*makeNew)(key(text), More()...);
    Effect inWalkOrder{.modifications = 3};
    // The order depends on the keys, so the expected events are taken from a walk before
    // everything is removed.
    for (auto const& each : map) {
      inWalkOrder.events.push_back(name + " " + Zor::valueToStrep(each->zorKey()).charPtr());
    }
    (t.*delAll)();
    EXPECT_EQ(owner.effect(), inWalkOrder);
    EXPECT_EQ(map.size(), 0u);
  }
};

TEST(Collection, OfASupply) {
  using T = ps::PowerSupplyFru;
  auto const fru = make<T>(SlotId(1));
  Collection<T, ps::TempSensor, SensorId>(
      {0x204, "tempSensor", &T::tempSensor, &T::tempSensor, &T::tempSensorIs, &T::newTempSensor,
       &T::tempSensorDel, &T::tempSensorDel, &T::tempSensorDelAll, &T::tempSensorNotify})
      .check(fru);
  Collection<T, ps::OutputVoltageSensor, Zor::Name, Zor::String8>(
      {0x207, "outputVoltageSensor", &T::outputVoltageSensor, &T::outputVoltageSensor,
       &T::outputVoltageSensorIs, &T::newOutputVoltageSensor, &T::outputVoltageSensorDel,
       &T::outputVoltageSensorDel, &T::outputVoltageSensorDelAll, &T::outputVoltageSensorNotify})
      .check(fru);
  Collection<T, ps::OutputCurrentSensor, Zor::Name, Zor::String8>(
      {0x208, "outputCurrentSensor", &T::outputCurrentSensor, &T::outputCurrentSensor,
       &T::outputCurrentSensorIs, &T::newOutputCurrentSensor, &T::outputCurrentSensorDel,
       &T::outputCurrentSensorDel, &T::outputCurrentSensorDelAll, &T::outputCurrentSensorNotify})
      .check(fru);
  Collection<T, ps::Fan, FanId>({0x209, "fan", &T::fan, &T::fan, &T::fanIs, &T::newFan, &T::fanDel,
                                 &T::fanDel, &T::fanDelAll, &T::fanNotify})
      .check(fru);
}

TEST(Collection, OfASlotDir) {
  using T = ps::SlotDir;
  Collection<T, ps::Slot, SlotId>(
      {0x102, "powerSupplySlot", &T::powerSupplySlot, &T::powerSupplySlot, &T::powerSupplySlotIs,
       &T::newPowerSupplySlot, &T::powerSupplySlotDel, &T::powerSupplySlotDel,
       &T::powerSupplySlotDelAll, &T::powerSupplySlotNotify})
      .check(ps::slotDirFactory("psu"));
}

TEST(Collection, OfAFixedDir) {
  using T = ps::FixedDir;
  Collection<T, ps::PowerSupplyFixed, SlotId>(
      {0x102, "powerSupplyFixed", &T::powerSupplyFixed, &T::powerSupplyFixed,
       &T::powerSupplyFixedIs, &T::newPowerSupplyFixed, &T::powerSupplyFixedDel,
       &T::powerSupplyFixedDel, &T::powerSupplyFixedDelAll, &T::powerSupplyFixedNotify})
      .check(ps::fixedDirFactory("fixed"));
}

struct Members : testing::Test {
  std::vector<int> fans() const {
    std::vector<int> ids;
    for (auto const& fan : fru->fan()) ids.push_back(fan->id().value());
    return ids;
  }
  void addFans(unsigned char count) {
    for (unsigned char id = 1; id <= count; ++id) fru->fanIs(FanId(id));
    fru.effect();
  }

  Probe<ps::PowerSupplyFru> fru{make<ps::PowerSupplyFru>(SlotId(1))};
};

TEST_F(Members, ComeInTheOrderOfTheirReversedKeys) {
  addFans(8);
  // Sorted by the four low bits of the id read backwards: 8 is 1000 and becomes 1, 4 becomes 2, 2
  // becomes 4, 6 stays 6, 1 becomes 8, and 5, 3 and 7 become 10, 12 and 14.
  EXPECT_THAT(fans(), ElementsAre(8, 4, 2, 6, 1, 5, 3, 7));
  EXPECT_EQ(fru.effect(), nothing);
}

TEST_F(Members, AnOutputSensorThatIsFoundReceivesTheDescription) {
  Probe sensor(fru->outputCurrentSensorIs("iout", "first"));
  fru.effect();
  EXPECT_EQ(fru->outputCurrentSensorIs("iout", "second"), sensor.entity);
  EXPECT_EQ(fru.effect(), found);
  EXPECT_EQ(sensor.effect(), change("description"));
}

// Here and in the next test, keys that differ by 16 share a bucket.
TEST_F(Members, SettingTheHiddenLinkCountsAsAModification) {
  Probe first(fru->fanIs(FanId(1)));
  EXPECT_EQ(first->modificationCount(), 1u);
  fru->fanIs(FanId(2));
  fru->fan(FanId(17));
  EXPECT_EQ(first.effect(), nothing);
  // 17 = 16 + 1 is linked behind fan 1, whose hidden link is set now and reset by the removal: two
  // modifications. Fan 2 lies in another bucket, and a lookup changes no link.
  fru->fanIs(FanId(17));
  fru->fanDel(FanId(17));
  EXPECT_EQ(first.effect(), Effect{.modifications = 2});
}

TEST_F(Members, ATempSensorCountsEachReadOfItsKey) {
  Probe head(fru->tempSensorIs(SensorId(1)));
  EXPECT_EQ(head->readCount(), 1u);
  Probe behind(fru->tempSensorIs(SensorId(17)));
  Probe apart(fru->tempSensorIs(SensorId(3)));
  auto const reads = [&] {
    return std::array{head.effect().reads, behind.effect().reads, apart.effect().reads};
  };
  // Storing 17 had to pass the head and read its key; 3 lies in another bucket and read neither.
  EXPECT_THAT(reads(), ElementsAre(1, 0, 0));
  fru->tempSensor(SensorId(17));
  EXPECT_THAT(reads(), ElementsAre(1, 1, 0));
  fru->tempSensorDelAll();
  EXPECT_THAT(reads(), ElementsAre(2, 1, 1));
}

TEST_F(Members, TheOneMadeIsReturnedAlthoughAHandlerRemovesIt) {
  fru.recorder->then = [&](auto const&) { fru->fanDel(FanId(1)); };
  auto const fan = fru->fanIs(FanId(1));
  ASSERT_TRUE(fan);
  EXPECT_EQ(fan->parent(), nullptr);
  EXPECT_EQ(fru.effect(), (Effect{2, 0, {"fan 1", "fan 1"}}));
}

TEST_F(Members, DelAllGoesOnPastWhatHandlersRemoveAndPutBack) {
  addFans(4);
  fru.recorder->then = [&](auto const& event) {
    // The walk goes 4, 2, 1, 3. Fan 2 is gone before its turn and is told once, by the handler's
    // own removal. Fan 1 is put back behind the walk and stays; when its return is told, the
    // handler merely finds it, so there is no third event.
    if (event == "fan 4") fru->fanDel(FanId(2));
    if (event == "fan 1") fru->fanIs(FanId(1));
  };
  fru->fanDelAll();
  EXPECT_THAT(fru.effect().events, ElementsAre("fan 4", "fan 2", "fan 1", "fan 1", "fan 3"));
  EXPECT_THAT(fans(), ElementsAre(1));
}

TEST_F(Members, ADeviationOfFalseIsAnEntryToo) {
  EXPECT_EQ(fru->attributeString(0x183), "deviation");
  for (bool value : {false, true}) {
    fru->deviationIs("D1", value);
    fru->deviationIs("D1", value);
    // Setting false makes an entry and is told, and setting the same value again is not.
    EXPECT_EQ(fru.effect(), change("deviation D1"));
    EXPECT_EQ(fru->deviation("D1"), value);
    EXPECT_EQ(fru.effect(), oneRead);
  }
  auto at = fru->deviation().begin();
  EXPECT_TRUE(fru->deviationDel(at));
  EXPECT_FALSE(fru->deviationDel("D1"));
  EXPECT_EQ(fru.effect(), change("deviation D1"));
  fru->deviationNotify("D2");
  // A missing entry reads as false too, so the value alone does not tell the two apart.
  EXPECT_FALSE(fru->deviation("D2"));
  EXPECT_EQ(fru.effect(), (Effect{0, 1, {"deviation D2"}}));
}

} // namespace
} // namespace test
