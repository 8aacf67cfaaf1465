#include "program/champions.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pimsor {

namespace {

// clang-format off
constexpr std::array<Champion, kChampionCount> kChampions{{
    {"暗裔剑魔", "Aatrox"},  // 0
    {"星界游神", "Bard"},  // 1
    {"首领之傲", "Urgot"},  // 2
    {"九尾妖狐", "Ahri"},  // 3
    {"暗影之拳", "Akali"},  // 4
    {"牛头酋长", "Alistar"},  // 5
    {"殇之木乃伊", "Amumu"},  // 6
    {"黑暗之女", "Annie"},  // 7
    {"寒冰射手", "Ashe"},  // 8
    {"沙漠皇帝", "Azir"},  // 9
    {"蒸汽机器人", "Blitzcrank"},  // 10
    {"复仇焰魂", "Brand"},  // 11
    {"弗雷尔卓德之心", "Braum"},  // 12
    {"皮城女警", "Caitlyn"},  // 13
    {"魔蛇之拥", "Cassiopeia"},  // 14
    {"虚空恐惧", "Chogath"},  // 15
    {"英勇投弹手", "Corki"},  // 16
    {"诺克萨斯之手", "Darius"},  // 17
    {"皎月女神", "Diana"},  // 18
    {"荣耀行刑官", "Draven"},  // 19
    {"祖安狂人", "DrMundo"},  // 20
    {"蜘蛛女皇", "Elise"},  // 21
    {"寡妇制造者", "Evelynn"},  // 22
    {"探险家", "Ezreal"},  // 23
    {"稻草人", "Fiddlesticks"},  // 24
    {"无双剑姬", "Fiora"},  // 25
    {"潮汐海灵", "Fizz"},  // 26
    {"哨兵之殇", "Galio"},  // 27
    {"海洋之灾", "Gangplank"},  // 28
    {"德玛西亚之力", "Garen"},  // 29
    {"迷失之牙", "Gnar"},  // 30
    {"酒桶", "Gragas"},  // 31
    {"法外狂徒", "Graves"},  // 32
    {"战争之影", "Hecarim"},  // 33
    {"黑默丁格", "Heimerdinger"},  // 34
    {"刀锋意志", "Irelia"},  // 35
    {"风暴之怒", "Janna"},  // 36
    {"德玛西亚皇子", "JarvanIV"},  // 37
    {"武器大师", "Jax"},  // 38
    {"未来守护者", "Jayce"},  // 39
    {"暴走萝莉", "Jinx"},  // 40
    {"天启者", "Karma"},  // 41
    {"死亡颂唱者", "Karthus"},  // 42
    {"虚空行者", "Kassadin"},  // 43
    {"卡特琳娜", "Katarina"},  // 44
    {"审判天使", "Kayle"},  // 45
    {"狂暴之心", "Kennen"},  // 46
    {"虚空掠夺者", "Khazix"},  // 47
    {"深渊巨口", "KogMaw"},  // 48
    {"诡术妖姬", "Leblanc"},  // 49
    {"盲僧", "LeeSin"},  // 50
    {"曙光女神", "Leona"},  // 51
    {"冰霜女巫", "Lissandra"},  // 52
    {"圣枪游侠", "Lucian"},  // 53
    {"仙灵女巫", "Lulu"},  // 54
    {"光辉女郎", "Lux"},  // 55
    {"熔岩巨兽", "Malphite"},  // 56
    {"虚空先知", "Malzahar"},  // 57
    {"扭曲树精", "Maokai"},  // 58
    {"无极剑圣", "MasterYi"},  // 59
    {"赏金猎人", "MissFortune"},  // 60
    {"齐天大圣", "MonkeyKing"},  // 61
    {"金属大师", "Mordekaiser"},  // 62
    {"堕落天使", "Morgana"},  // 63
    {"唤潮鲛姬", "Nami"},  // 64
    {"沙漠死神", "Nasus"},  // 65
    {"深海泰坦", "Nautilus"},  // 66
    {"狂野女猎手", "Nidalee"},  // 67
    {"永恒梦魇", "Nocturne"},  // 68
    {"雪人骑士", "Nunu"},  // 69
    {"狂战士", "Olaf"},  // 70
    {"发条魔灵", "Orianna"},  // 71
    {"战争之王", "Pantheon"},  // 72
    {"钢铁大使", "Poppy"},  // 73
    {"披甲龙龟", "Rammus"},  // 74
    {"荒漠屠夫", "Renekton"},  // 75
    {"傲之追猎者", "Rengar"},  // 76
    {"放逐之刃", "Riven"},  // 77
    {"机械公敌", "Rumble"},  // 78
    {"流浪法师", "Ryze"},  // 79
    {"凛冬之怒", "Sejuani"},  // 80
    {"恶魔小丑", "Shaco"},  // 81
    {"暮光之眼", "Shen"},  // 82
    {"龙血武姬", "Shyvana"},  // 83
    {"炼金术士", "Singed"},  // 84
    {"亡灵勇士", "Sion"},  // 85
    {"战争女神", "Sivir"},  // 86
    {"水晶先锋", "Skarner"},  // 87
    {"琴瑟仙女", "Sona"},  // 88
    {"众星之子", "Soraka"},  // 89
    {"暗黑元首", "Syndra"},  // 90
    {"策士统领", "Swain"},  // 91
    {"刀锋之影", "Talon"},  // 92
    {"宝石骑士", "Taric"},  // 93
    {"迅捷斥候", "Teemo"},  // 94
    {"魂锁典狱长", "Thresh"},  // 95
    {"麦林炮手", "Tristana"},  // 96
    {"巨魔之王", "Trundle"},  // 97
    {"蛮族之王", "Tryndamere"},  // 98
    {"卡牌大师", "TwistedFate"},  // 99
    {"瘟疫之源", "Twitch"},  // 100
    {"兽灵行者", "Udyr"},  // 101
    {"惩戒之箭", "Varus"},  // 102
    {"暗夜猎手", "Vayne"},  // 103
    {"邪恶小法师 ", "Veigar"},  // 104
    {"虚空之眼", "Velkoz"},  // 105
    {"皮城执法官", "VI"},  // 106
    {"机械先驱", "Viktor"},  // 107
    {"猩红收割者", "Vladimir"},  // 108
    {"雷霆咆哮", "Volibear"},  // 109
    {"嗜血猎手", "Warwick"},  // 110
    {"远古巫灵", "Xerath"},  // 111
    {"德邦总管", "XinZhao"},  // 112
    {"疾风剑豪", "Yasuo"},  // 113
    {"掘墓者", "Yorick"},  // 114
    {"生化魔人", "Zac"},  // 115
    {"影流之主", "Zed"},  // 116
    {"爆破鬼才", "Ziggs"},  // 117
    {"时光守护者", "Zilean"},  // 118
    {"荆棘之兴", "Zyra"},  // 119
    {"复仇之矛", "Kalista"},  // 120
    {"时间刺客", "Ekko"},  // 121
    {"永猎之子", "Kindred"},  // 122
    {"德玛西亚之翼", "Quinn"},  // 123
    {"虚空遁地兽", "RekSai"},  // 124
    {"河流之王", "TahmKench"},  // 125
    {"海兽祭司", "Illaoi"},  // 126
}};
// clang-format on

bool sameLetterAnyCase(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

}  // namespace

std::span<const Champion, kChampionCount> championTable() { return kChampions; }

std::vector<Text> championCaptions() {
  std::vector<Text> captions;
  captions.reserve(kChampions.size());
  for (const Champion& c : kChampions) captions.push_back(gbk(c.caption));
  return captions;
}

int championIndex(std::string_view identifier) {
  for (size_t i = 0; i < kChampions.size(); ++i)
    if (identifier == kChampions[i].identifier) return static_cast<int>(i);
  return -1;
}

Text championName(std::string_view identifier) {
  int index = championIndex(identifier);
  if (index < 0) return {};
  return gbk(trim(kChampions[static_cast<size_t>(index)].caption));
}

std::optional<SkinChoice> parseSkinId(std::string_view id) {
  size_t digits = id.find_last_not_of("0123456789") + 1;  // 0 when all are digits
  std::string_view name = id.substr(0, digits), number = id.substr(digits);
  if (name.empty() || number.empty() || number[0] == '0') return std::nullopt;
  SkinChoice skin;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), skin.number);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  for (const Champion& c : kChampions) {
    if (std::ranges::equal(name, std::string_view(c.identifier), sameLetterAnyCase)) {
      skin.champion = c.identifier;
      return skin;
    }
  }
  return std::nullopt;
}

}  // namespace pimsor
